#pragma once
// Key identities the editor reacts to. The window maps its key events onto these, so the editor
// stays free of widget code. Only the left Control key counts as Control.
namespace vtn {

enum class EditorKey {
    LeftControl,
    RightControl,
    Space,
    C,
    Delete,
    H,
    P,
    V,
    Z,
    Y,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Other,
};

enum class KeyEventType { Press, Repeat, Release };

// The mouse cursor over the canvas.
enum class EditorCursor { Basic, Move };

}  // namespace vtn
