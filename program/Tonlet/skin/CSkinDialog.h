#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

class ModelessDialogs;

// The base of every skinned window of the program: it draws itself from a skin pack, cuts its shape from the
// background, hands pointer input to its skinned buttons and sliders, and closes itself when its skin is damaged.
class CSkinDialog : public platform::WindowHandler {
public:
    static constexpr int kDefaultWindowNumber = 29;
    static constexpr int kDefaultGroup = 11;
    // No alpha has been applied yet.
    static constexpr int kNoAlpha = 999;

    CSkinDialog();
    ~CSkinDialog() override;
    CSkinDialog(const CSkinDialog&) = delete;
    CSkinDialog& operator=(const CSkinDialog&) = delete;

    // Makes the window, without a caption: the skin draws all of it.
    bool Create(const platform::WindowOptions& options);
    // Loads the skin; the window takes the background's size (its top-left corner stays) and shape, and a window
    // without a background keeps the size it was given over its parent's region. A damaged skin is reported to the
    // listener, the skin records are cleared so the next start fetches the packs again, the default skin is
    // selected, and the window closes; the answer is then false.
    bool ApplySkin(const std::string& skinId, int windowNumber, int group, std::uint32_t transparentRgb);
    // Runs the window modally, shown unless a window that shows itself later asks otherwise; a damaged skin ends
    // it with the code given to EndDialog or -1. A dialog that has run modally belongs to its caller and no longer
    // deletes itself.
    int DoModal(bool show = true);
    void EndDialog(int code);
    // Closes the window of a dialog that lives on its own; its owner then deletes it.
    void DestroyWindow() { Close(); }
    bool DeletesItself() const { return m_selfDelete; }
    void SetOwner(ModelessDialogs* owner) { m_owner = owner; }

    // 255 is opaque; anything else makes the window translucent.
    int SetAlpha(int alpha);
    // The colour key is the shape cut from the background; the alpha applies to the rest.
    int SetAlphaKey(std::uint32_t colourKey, int alpha);
    void SetTopMost(bool on);
    // Whether a press outside the buttons and sliders moves the window (panels that sit in place say no).
    void SetDraggable(bool draggable) { m_draggable = draggable; }
    // Shows the hand over the enabled buttons of this window, even before the program has set its hand cursor.
    void SetHandCursor(bool hand) { m_handCursor = hand; }

    platform::Window* GetWindow() const { return m_window.get(); }
    platform::WindowHandle Handle() const { return m_window ? m_window->Handle() : 0; }
    int WindowNumber() const { return m_windowNumber; }
    int Group() const { return m_group; }
    int Alpha() const { return m_alpha; }
    bool IsClosed() const { return !m_window; }

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
    void OnPaint(cairo_t* cr) override;

protected:
    // The messages the skin does not take; the base drops them.
    virtual platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam);
    // The listener moved the window; the windows that stand on it follow.
    virtual void OnMoved() {}

private:
    void ReportDamagedSkin();
    void FollowPointer(std::uint32_t msg, int x, int y);
    void DragTo(platform::Point cursor);
    void Close();

    std::unique_ptr<platform::Window> m_window;
    std::string m_skinId;
    int m_windowNumber = kDefaultWindowNumber;
    int m_group = kDefaultGroup;
    int m_alpha = kNoAlpha;
    bool m_skinLoaded = false;
    bool m_modal = false;
    bool m_draggable = true;
    bool m_handCursor = false;
    int m_endCode = -1;
    bool m_selfDelete = true;
    bool m_dragging = false;
    platform::Point m_dragCursor;
    platform::Rect m_dragOrigin;
    ModelessDialogs* m_owner = nullptr;
};
