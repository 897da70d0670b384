/*
 * Converts the account between the service's JSON object and VTNUser. fromJson demands the plain
 * keys through the record helpers but lets emailVerified and currentProject be absent or null.
 * toJson always writes every key, so a record it writes reads back with the same values.
 */
#include "vtn_user.h"

#include "record_fields.h"

namespace vtn {

VTNUser VTNUser::fromJson(const ordered_json& json) {
    requireObject(json, "user");
    VTNUser u;
    u.uid = record::text(json, "uid");
    u.displayName = record::text(json, "displayName");
    u.email = record::text(json, "email");
    u.photoURL = record::text(json, "photoURL");
    u.signupVia = record::text(json, "signupVia");
    u.token = record::text(json, "token");
    u.creation = record::integer(json, "creation");
    u.modified = record::integer(json, "modified");
    u.disabled = record::flag(json, "disabled");
    // Older accounts were created before verification existed: absent means not verified.
    if (auto it = json.find("emailVerified"); it != json.end() && !it->is_null()) {
        u.emailVerified = record::flag(json, "emailVerified");
    }
    // A missing or null currentProject leaves the optional empty, which matches the null that
    // toJson writes for an empty one.
    if (auto it = json.find("currentProject"); it != json.end() && !it->is_null()) {
        u.currentProject = record::text(json, "currentProject");
    }
    return u;
}

ordered_json VTNUser::toJson() const {
    ordered_json j = ordered_json::object();
    j["uid"] = uid.toStdString();
    j["displayName"] = displayName.toStdString();
    j["email"] = email.toStdString();
    j["photoURL"] = photoURL.toStdString();
    j["signupVia"] = signupVia.toStdString();
    j["token"] = token.toStdString();
    j["creation"] = creation;
    j["modified"] = modified;
    j["disabled"] = disabled;
    j["emailVerified"] = emailVerified;
    // Written as null rather than left out, so every stored record carries the same keys.
    j["currentProject"] = currentProject ? ordered_json(currentProject->toStdString()) : nullptr;
    return j;
}

}  // namespace vtn
