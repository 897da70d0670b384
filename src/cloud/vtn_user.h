#pragma once
// The signed-in account as the cloud service sends it and as the credential store keeps it.
#include <QString>

#include <optional>

#include "json_text.h"

namespace vtn {

struct VTNUser {
    QString uid;
    QString displayName;
    QString email;
    QString photoURL;
    QString signupVia;
    QString token;
    qint64 creation = 0;
    qint64 modified = 0;
    bool disabled = false;
    bool emailVerified = false;
    std::optional<QString> currentProject;

    // Throws FormatError when a required key is missing or of another type.
    static VTNUser fromJson(const ordered_json& json);
    // Every key, always, in the stored order; a missing currentProject is written as null.
    ordered_json toJson() const;

    bool operator==(const VTNUser&) const = default;
};

}  // namespace vtn
