/*
 * Answers the editor's host calls during tests from per-question queues and records each call in
 * `messages`, so a test fills the queues before the action that asks and reads back what was shown
 * through `texts`. Every chooser, editor and confirm pops the front of its own queue through
 * `next`. An empty queue at the moment of a question adds a non-fatal gtest failure and returns a
 * fallback: false for confirm, nothing for the choosers, the unchanged width or gradient for the
 * editors. Answers left over in a queue are not checked, so scripting an answer that is never
 * asked for passes.
 */
#pragma once
// A host that answers from queues and records every message it was shown. A question without a
// scripted answer fails the test: the editor asked something the scenario did not expect.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "editor_host.h"

namespace vtn::test {

class ScriptedHost : public EditorHost {
public:
    struct Message {
        QString kind;  // "confirm", "alert", or the dialog's name
        QString text;
    };

    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> axisAnswers;
    std::deque<std::optional<QString>> shapeAnswers;
    std::deque<std::optional<QRgb>> colorAnswers;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<VTConfig>> configAnswers;
    std::deque<float> strokeWidthAnswers;
    // Applied to the record the gradient editor was opened on.
    std::deque<std::function<void(VTLinearGradient&)>> linearEdits;
    std::deque<std::function<void(VTRadialGradient&)>> radialEdits;
    double windowWidth = 1920;
    std::vector<Message> messages;

    // An unscripted confirmation counts as declined.
    bool confirm(const QString& text) override {
        messages.push_back({"confirm", text});
        return next(confirmAnswers, false, text);
    }
    // An alert needs no answer, so it never fails the test.
    void alert(const QString& text) override { messages.push_back({"alert", text}); }
    std::optional<QString> chooseSymmetryAxis() override {
        messages.push_back({"axis", {}});
        return next(axisAnswers, std::optional<QString>(), "axis");
    }
    std::optional<QString> chooseShape() override {
        messages.push_back({"shape", {}});
        return next(shapeAnswers, std::optional<QString>(), "shape");
    }
    std::optional<QRgb> chooseColor(QRgb) override {
        messages.push_back({"color", {}});
        return next(colorAnswers, std::optional<QRgb>(), "color");
    }
    std::optional<QString> openFilePath(const QString& title, const QStringList&) override {
        messages.push_back({"open", title});
        return next(openAnswers, std::optional<QString>(), title);
    }
    std::optional<QString> saveFilePath(const QString& title, const QString& suggested) override {
        // The suggested file name is recorded rather than the title, so `texts("save")` lists the
        // names offered, while an unscripted question is reported by title.
        messages.push_back({"save", suggested});
        return next(saveAnswers, std::optional<QString>(), title);
    }
    std::optional<VTConfig> chooseConfiguration(const VTConfig&) override {
        messages.push_back({"config", {}});
        return next(configAnswers, std::optional<VTConfig>(), "config");
    }
    float editStrokeWidth(float current) override {
        messages.push_back({"width", QString::number(double(current))});
        // Falling back to `current` leaves the width unchanged when no answer is queued.
        return next(strokeWidthAnswers, current, "width");
    }
    VTLinearGradient editLinearGradient(const VTLinearGradient& gradient) override {
        messages.push_back({"linear", {}});
        // The gradient is copied first, so a queued null function counts as answered and returns
        // it unchanged.
        VTLinearGradient edited = gradient;
        if (auto edit = next(linearEdits, std::function<void(VTLinearGradient&)>(), "linear"))
            edit(edited);
        return edited;
    }
    VTRadialGradient editRadialGradient(const VTRadialGradient& gradient) override {
        messages.push_back({"radial", {}});
        VTRadialGradient edited = gradient;
        if (auto edit = next(radialEdits, std::function<void(VTRadialGradient&)>(), "radial"))
            edit(edited);
        return edited;
    }
    double windowPhysicalWidth() const override { return windowWidth; }

    // The texts of all messages of one kind, in order.
    QStringList texts(const QString& kind) const {
        QStringList out;
        for (const auto& m : messages)
            if (m.kind == kind) out << m.text;
        return out;
    }

private:
    template <class T>
    static T next(std::deque<T>& queue, T fallback, const QString& what) {
        if (queue.empty()) {
            ADD_FAILURE() << "unscripted question: " << what.toStdString();
            return fallback;
        }
        fallback = std::move(queue.front());
        queue.pop_front();
        return fallback;
    }
};

}  // namespace vtn::test
