#pragma once
// How the editor talks to the person: every question, message, choice and file dialog goes
// through this interface, so the editor never opens a window itself. The window implements it
// with modal dialogs; tests implement it with a script.
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

#include "configuration.h"
#include "gradient.h"

namespace vtn {

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The confirmation dialog ("Confirm"/"Cancel"): true when confirmed.
    virtual bool confirm(const QString& text) = 0;
    // The alert dialog ("Okay").
    virtual void alert(const QString& text) = 0;

    // The symmetric choice dialog: "X" or "Y", or nothing when cancelled.
    virtual std::optional<QString> chooseSymmetryAxis() = 0;
    // The layer choice dialog: "empty", a ready-made shape name, or nothing when cancelled.
    virtual std::optional<QString> chooseShape() = 0;
    // The colour selector, started on `current`; nothing when cancelled.
    virtual std::optional<QRgb> chooseColor(QRgb current) = 0;
    // A native open dialog limited to `extensions` (without dots); the chosen path or nothing.
    virtual std::optional<QString> openFilePath(const QString& title,
                                                const QStringList& extensions) = 0;
    // A native save dialog proposing `suggestedName`; the chosen path or nothing.
    virtual std::optional<QString> saveFilePath(const QString& title,
                                                const QString& suggestedName) = 0;

    // The configuration dialog on a copy of `current`: the changed configuration on "Save",
    // nothing on "Cancel".
    virtual std::optional<VTConfig> chooseConfiguration(const VTConfig& current) = 0;
    // The stroke width dialog: the width as it stands when the dialog closes (the one it was
    // opened with after "Cancel").
    virtual float editStrokeWidth(float current) = 0;
    // The gradient editors: edits stand on either button, so they always give a record back.
    virtual VTLinearGradient editLinearGradient(const VTLinearGradient& gradient) = 0;
    virtual VTRadialGradient editRadialGradient(const VTRadialGradient& gradient) = 0;
    // The window's width in physical pixels; a new project sizes its canvas from it.
    virtual double windowPhysicalWidth() const = 0;
};

}  // namespace vtn
