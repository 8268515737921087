/*
 * Builds and runs the modal box that asks which member to mute. Ask creates the window centred on
 * the work area, with a prompt, an id field preset to the given id, and OK and Cancel buttons. It
 * then runs the platform's modal loop until OnMessage calls End. End reads the field's text into
 * m_answer before it ends the loop, so Ask still has the text once the loop returns. Ask hands the
 * text back only when the loop ended with kOk.
 */
#include "program/Tonlet/chat/CMuteDlg.h"

#include <cairo.h>

#include "Lib/chat/ChatWire.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/Texts.h"

namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 112;

}  // namespace

// Nothing is returned when the box cannot be made, or when the loop ends with any code other than
// kOk.
std::optional<std::string> CMuteDlg::Ask(platform::WindowHandle owner, const std::string& id)
{
    CMuteDlg box;
    if (!box.Create(owner, id)) {
        return std::nullopt;
    }
    box.m_window->Show(true);
    box.m_id->Focus();
    if (g_platform->loop->RunModal(box.m_window->Handle()) != kOk) {
        return std::nullopt;
    }
    return box.m_answer;
}

bool CMuteDlg::Create(platform::WindowHandle owner, const std::string& id)
{
    const platform::Rect work = g_platform->loop->WorkArea();
    platform::WindowOptions options;
    options.parent = owner;
    options.title = texts::kChatMuteCaption.Get();
    options.decorated = true;
    options.showInTaskbar = false;
    // Centred in the work area: with a work area at x 0 and 1920 wide, x is (1920 - 260) / 2 =
    // 830.
    options.bounds = {work.x + (work.width - kWidth) / 2, work.y + (work.height - kHeight) / 2, kWidth, kHeight};
    m_window = g_platform->loop->CreateWindow(options, *this);
    if (!m_window) {
        return false;
    }
    const auto make = [this](platform::ControlKind kind, int id, const platform::Rect& bounds,
                             const platform::ControlOptions& options) {
        return g_platform->loop->CreateControl(m_window->Handle(), kind, id, bounds, options);
    };
    platform::ControlOptions line;
    line.text = texts::kChatMuteLine.Get();
    m_line = make(platform::ControlKind::Label, 0, {12, 10, 236, 20}, line);
    platform::ControlOptions label;
    label.text = texts::kChatMuteId.Get();
    m_label = make(platform::ControlKind::Label, 0, {12, 42, 30, 20}, label);
    platform::ControlOptions edit;
    edit.text = id;
    // The field takes no more bytes than the wire's id limit, so the answer fits a command's
    // target id.
    edit.byteLimit = ChatWire::enMaxIdBytes;
    m_id = make(platform::ControlKind::Edit, kIdEdit, {46, 38, 202, 26}, edit);
    platform::ControlOptions ok;
    ok.text = texts::kChatMuteOk.Get();
    m_okButton = make(platform::ControlKind::Button, kOk, {92, 74, 76, 28}, ok);
    platform::ControlOptions cancel;
    cancel.text = texts::kChatMuteCancel.Get();
    m_cancelButton = make(platform::ControlKind::Button, kCancel, {172, 74, 76, 28}, cancel);
    // False when the window was made but any one control was not; Ask then returns nothing.
    return m_line && m_label && m_id && m_okButton && m_cancelButton;
}

void CMuteDlg::End(int code)
{
    // The text is read on both OK and Cancel; Ask discards it unless the code is kOk.
    m_answer = m_id->GetText();
    g_platform->loop->EndModal(m_window->Handle(), code);
}

platform::LResult CMuteDlg::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    // Only clicks of the two buttons end the box; other command ids pass without effect.
    if (msg == platform::kMsgCommand && platform::CommandCode(wParam) == platform::kBnClicked) {
        const int id = platform::CommandId(wParam);
        if (id == kOk || id == kCancel) {
            End(id);
        }
    } else if (msg == platform::kMsgKeyDown && wParam == platform::kKeyReturn) {
        End(kOk);
    } else if ((msg == platform::kMsgKeyDown && wParam == platform::kKeyEscape) || msg == platform::kMsgClose) {
        End(kCancel);
    }
    return 0;
}

void CMuteDlg::OnPaint(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
    cairo_paint(cr);
}
