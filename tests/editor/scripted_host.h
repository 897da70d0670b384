#pragma once
// A host that answers from queues and records every message it was shown. A question without a
// scripted answer fails the test: the editor asked something the scenario did not expect.
#include <gtest/gtest.h>

#include <deque>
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
    std::vector<Message> messages;

    bool confirm(const QString& text) override {
        messages.push_back({"confirm", text});
        return next(confirmAnswers, false, text);
    }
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
    std::optional<QString> saveFilePath(const QString& title, const QString&) override {
        messages.push_back({"save", title});
        return next(saveAnswers, std::optional<QString>(), title);
    }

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
