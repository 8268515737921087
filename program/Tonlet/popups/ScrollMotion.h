#pragma once

// Where the scrolling text's line stands: it comes in from below the control, rests once in the middle, leaves at
// the top, and then wants the next text. One step a tick of the main window's scroll timer.
class ScrollMotion {
public:
    // What a step asks of the main window.
    enum class Step {
        None,
        // The line stands in the middle: hold it there for a while.
        Pause,
        // The line has left at the top: the next text is wanted.
        Next,
    };

    // A new text starts this far below the control's top.
    static constexpr int kEntryBelow = 12;
    // The line counts as gone once its bottom is further above the control than this.
    static constexpr int kExitAbove = 11;

    // A new text enters from below.
    void Restart(int controlHeight);
    // One step up, for a control and a line of these heights.
    Step Advance(int controlHeight, int lineHeight);

    // The top of the area in which the line is centred, relative to the control's top; it reaches down to the
    // control's bottom. This is where the last step showed the line.
    int DrawnOffset() const { return m_drawn; }
    // Where the next step will show it.
    int Offset() const { return m_offset; }

private:
    // Before any text the line is at rest, so the first step pauses and the first text is asked for once the
    // empty line has left.
    int m_offset = 0;
    int m_drawn = 0;
};
