/*
 * Holds the constant table of skin elements each window may load, and answers lookups over it.
 * Rows are written with small constexpr helpers that fill in the group and the added flag. Each
 * window's rows form one contiguous run, and every lookup relies on that grouping: WindowRows
 * takes the first run only, and the window list is built from run starts at compile time. Find and
 * FindByName search inside one window, so element numbers repeated across windows, such as the
 * shared buttons of windows 14, 29 and 30, never collide. FixedPack maps some windows to a pack
 * name, and Tooltip converts a row's UTF-8 tooltip through util::Cp949.
 */
#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"

#include <algorithm>
#include <array>

#include "Lib/util/Util.h"

namespace {

using ElementDef = SkinCatalogue::ElementDef;
using Kind = SkinCatalogue::Kind;
using ButtonStyle = SkinCatalogue::ButtonStyle;

// The catalogue's own shorthand for kind and button style, so each row reads as the catalogue writes it.
struct Code {
    // Both fields are copied unchanged into the row by the helpers below. Among the codes defined
    // here, only the button codes carry a style other than ButtonStyle::None.
    Kind kind;
    ButtonStyle style;
};
// Five codes cover every row in the table: bg for a window's background, b2 and b3 for buttons of
// two or three states, sl for sliders and rg for regions.
constexpr Code bg{Kind::Background, ButtonStyle::None};
constexpr Code b2{Kind::Button, ButtonStyle::TwoState};
constexpr Code b3{Kind::Button, ButtonStyle::ThreeState};
constexpr Code sl{Kind::Slider, ButtonStyle::None};
constexpr Code rg{Kind::Region, ButtonStyle::None};

// Builds a row in the standard group with the added flag cleared. The braces fill ElementDef by
// position, in the order window, name, number, kind, style, group, tooltip, flag, so this list
// must follow ElementDef's member order. A tooltip that is left out stays null, and Tooltip turns
// it into an empty string.
constexpr ElementDef Row(int window, const char* name, std::int32_t number, Code code, const char* tooltip = nullptr)
{
    return {window, name, number, code.kind, code.style, SkinCatalogue::kGroup, tooltip, false};
}

// Same as Row, but files the row under kMiniGroup. In the table below, only window 20's rows are
// made with it.
constexpr ElementDef MiniRow(int window, const char* name, std::int32_t number, Code code,
                             const char* tooltip = nullptr)
{
    return {window, name, number, code.kind, code.style, SkinCatalogue::kMiniGroup, tooltip, false};
}

// A row beyond the published catalogue, which a pack may leave out.
constexpr ElementDef AddedRow(int window, const char* name, std::int32_t number, Code code,
                              const char* tooltip = nullptr)
{
    // This is the only helper that sets the last member to true. The group stays the standard one,
    // as with Row, so added rows sit beside the published rows of their window.
    return {window, name, number, code.kind, code.style, SkinCatalogue::kGroup, tooltip, true};
}

// The whole catalogue, built at compile time. Each window's rows must sit in one unbroken run.
// WindowRows returns only the first run it meets, and CountWindows and kWindows count a window
// once per run, so a window split in two would lose its later rows to lookups and appear twice in
// Windows(). Within a run, order does not matter to lookups, which scan linearly. The same number
// may recur in different windows (5010 in 14, 29 and 30; 5641 in 56 and 67) because every lookup
// names the window first.
constexpr ElementDef kRows[] = {
    // 14: main window, full layout.
    Row(14, "ID_D_Skin", 5001, bg),
    Row(14, "ID_D_Mini", 5010, b2, "미니코뿔소"),
    Row(14, "ID_D_Hidden", 5011, b2, "코뿔소 숨기기"),
    Row(14, "ID_D_Help", 5019, b2, "환경설정"),
    Row(14, "ID_D_OPENCONTENT", 5029, b2, "오른쪽 열기"),
    Row(14, "ID_D_CLOSECONTENT", 5028, b2, "오른쪽 닫기"),
    Row(14, "ID_D_OPENBOARD", 5037, b2, "아래쪽 열기"),
    Row(14, "ID_D_CLOSEBOARD", 5038, b2, "아래쪽 닫기"),
    Row(14, "ID_D_TimePlay", 5031, b3, "타임머신 재생"),
    Row(14, "ID_D_Play", 5002, b3),
    Row(14, "ID_D_Record", 5032, b3, "준비 중입니다.."),
    Row(14, "ID_D_Stop", 5003, b3),
    Row(14, "ID_D_MuteOn", 5004, b2),
    Row(14, "ID_D_MuteOff", 5005, b2),
    Row(14, "ID_D_VOL", 5021, sl),
    Row(14, "ID_D_LarkFM", 5008, b2),
    Row(14, "ID_D_LarkFMtv", 5033, b2, "보는라디오 여기 클릭"),
    Row(14, "ID_D_PulseFM", 5009, b2),
    Row(14, "ID_D_PulseFMtv", 5034, b2, "보는라디오 여기 클릭"),
    Row(14, "ID_D_ObkTV", 5035, b2, "TV 온에어"),
    Row(14, "ID_D_Board", 5039, rg),
    Row(14, "ID_D_BoardVoice", 5049, rg),
    Row(14, "ID_D_BoardJJ", 5062, rg),
    Row(14, "ID_D_BoardMW", 5063, rg),
    Row(14, "ID_D_BoardKW", 5064, rg),
    Row(14, "ID_D_TABBO", 5041, b2),
    Row(14, "ID_D_TABVO", 5042, b2),
    Row(14, "ID_D_TABMW", 5059, b2),
    Row(14, "ID_D_TABJJ", 5060, b2),
    Row(14, "ID_D_TABKW", 5061, b2),
    Row(14, "ID_D_ViewRadio", 5043, rg),
    Row(14, "ID_D_TEXTSEARCH", 5017, rg),
    Row(14, "ID_D_Search", 5018, b2),
    Row(14, "ID_D_TitleText", 5044, b2),
    Row(14, "ID_D_TitleText2", 5056, b2),
    Row(14, "ID_D_WEBTITLE", 5020, rg),
    Row(14, "ID_D_MARQUEE", 5030, rg),
    Row(14, "ID_D_ViewTV", 5048, rg),
    Row(14, "ID_D_Trans", 5051, sl, "투명도 조절"),
    Row(14, "ID_D_TalktoGo", 5054, rg),
    Row(14, "ID_D_MarqueeBGColor", 5055, rg),
    Row(14, "ID_D_TitleTextColor", 5057, rg),
    Row(14, "ID_D_BUFFERING", 5058, rg),
    Row(14, "ID_D_TimePlay_FF", 5065, b3, "온에어 돌아가기"),
    Row(14, "ID_D_NAD", 5067, rg),
    // The main window also addresses these: its page buttons for "사연과신청곡" and "선곡표", its link page
    // buttons, and the "ZIZArede" viewer indicator that its channel marks and blinking set. Without rows they
    // would never load, and every operation on them would do nothing.
    AddedRow(14, "ID_D_Story", 5023, b2, "사연과신청곡"),
    AddedRow(14, "ID_D_SongList", 5024, b2, "선곡표"),
    AddedRow(14, "ID_D_Link1", 5025, b2),
    AddedRow(14, "ID_D_Link2", 5026, b2),
    AddedRow(14, "ID_D_Link3", 5027, b2),
    AddedRow(14, "ID_D_ZIZAredetv", 5066, b2, "보는라디오 여기 클릭"),

    // 29: main window, small layout: no board area, its own background first and its advertisement region last.
    Row(29, "ID_D_MiniSkin", 5036, bg),
    Row(29, "ID_D_Mini", 5010, b2, "미니코뿔소"),
    Row(29, "ID_D_Hidden", 5011, b2, "코뿔소 숨기기"),
    Row(29, "ID_D_Help", 5019, b2, "환경설정"),
    Row(29, "ID_D_OPENCONTENT", 5029, b2, "오른쪽 열기"),
    Row(29, "ID_D_CLOSECONTENT", 5028, b2, "오른쪽 닫기"),
    Row(29, "ID_D_OPENBOARD", 5037, b2, "아래쪽 열기"),
    Row(29, "ID_D_CLOSEBOARD", 5038, b2, "아래쪽 닫기"),
    Row(29, "ID_D_TimePlay", 5031, b3, "타임머신 재생"),
    Row(29, "ID_D_Play", 5002, b3),
    Row(29, "ID_D_Record", 5032, b3, "준비 중입니다.."),
    Row(29, "ID_D_Stop", 5003, b3),
    Row(29, "ID_D_MuteOn", 5004, b2),
    Row(29, "ID_D_MuteOff", 5005, b2),
    Row(29, "ID_D_VOL", 5021, sl),
    Row(29, "ID_D_LarkFM", 5008, b2),
    Row(29, "ID_D_LarkFMtv", 5033, b2, "보는라디오 여기 클릭"),
    Row(29, "ID_D_PulseFM", 5009, b2),
    Row(29, "ID_D_PulseFMtv", 5034, b2, "보는라디오 여기 클릭"),
    Row(29, "ID_D_ObkTV", 5035, b2, "TV 온에어"),
    Row(29, "ID_D_TABBO", 5041, b2),
    Row(29, "ID_D_TABVO", 5042, b2),
    Row(29, "ID_D_TABMW", 5059, b2),
    Row(29, "ID_D_TABJJ", 5060, b2),
    Row(29, "ID_D_TABKW", 5061, b2),
    Row(29, "ID_D_TEXTSEARCH", 5017, rg),
    Row(29, "ID_D_Search", 5018, b2),
    Row(29, "ID_D_TitleText", 5044, b2),
    Row(29, "ID_D_TitleText2", 5056, b2),
    Row(29, "ID_D_WEBTITLE", 5020, rg),
    Row(29, "ID_D_MARQUEE", 5030, rg),
    Row(29, "ID_D_Trans", 5051, sl, "투명도 조절"),
    Row(29, "ID_D_MarqueeBGColor", 5055, rg),
    Row(29, "ID_D_TitleTextColor", 5057, rg),
    Row(29, "ID_D_BUFFERING", 5058, rg),
    Row(29, "ID_D_TimePlay_FF", 5065, b3, "온에어 돌아가기"),
    // The main window's own additions, as in window 14.
    AddedRow(29, "ID_D_Story", 5023, b2, "사연과신청곡"),
    AddedRow(29, "ID_D_SongList", 5024, b2, "선곡표"),
    AddedRow(29, "ID_D_Link1", 5025, b2),
    AddedRow(29, "ID_D_Link2", 5026, b2),
    AddedRow(29, "ID_D_Link3", 5027, b2),
    AddedRow(29, "ID_D_ZIZAredetv", 5066, b2, "보는라디오 여기 클릭"),
    Row(29, "ID_D_SAD", 5068, rg),

    // 30: main window, full layout with its own tab strip, for the time the side panel is closed.
    Row(30, "ID_D_TabSkin", 5040, bg),
    Row(30, "ID_D_Mini", 5010, b2, "미니코뿔소"),
    Row(30, "ID_D_Hidden", 5011, b2, "코뿔소 숨기기"),
    Row(30, "ID_D_Help", 5019, b2, "환경설정"),
    Row(30, "ID_D_OPENCONTENT", 5029, b2, "오른쪽 열기"),
    Row(30, "ID_D_CLOSECONTENT", 5028, b2, "오른쪽 닫기"),
    Row(30, "ID_D_OPENBOARD", 5037, b2, "아래쪽 열기"),
    Row(30, "ID_D_CLOSEBOARD", 5038, b2, "아래쪽 닫기"),
    Row(30, "ID_D_TimePlay", 5031, b3, "타임머신 재생"),
    Row(30, "ID_D_Play", 5002, b3),
    Row(30, "ID_D_Record", 5032, b3, "준비 중입니다.."),
    Row(30, "ID_D_Stop", 5003, b3),
    Row(30, "ID_D_MuteOn", 5004, b2),
    Row(30, "ID_D_MuteOff", 5005, b2),
    Row(30, "ID_D_VOL", 5021, sl),
    Row(30, "ID_D_LarkFM", 5008, b2),
    Row(30, "ID_D_LarkFMtv", 5033, b2, "보는라디오 여기 클릭"),
    Row(30, "ID_D_PulseFM", 5009, b2),
    Row(30, "ID_D_PulseFMtv", 5034, b2, "보는라디오 여기 클릭"),
    Row(30, "ID_D_ObkTV", 5035, b2, "TV 온에어"),
    Row(30, "ID_D_Board", 5039, rg),
    Row(30, "ID_D_BoardVoice", 5049, rg),
    Row(30, "ID_D_BoardJJ", 5062, rg),
    Row(30, "ID_D_BoardMW", 5063, rg),
    Row(30, "ID_D_BoardKW", 5064, rg),
    Row(30, "ID_D_TABBO", 5041, b2),
    Row(30, "ID_D_TABVO", 5042, b2),
    Row(30, "ID_D_TABMW", 5059, b2),
    Row(30, "ID_D_TABJJ", 5060, b2),
    Row(30, "ID_D_TABKW", 5061, b2),
    Row(30, "ID_D_ViewRadio", 5043, rg),
    Row(30, "ID_D_TEXTSEARCH", 5017, rg),
    Row(30, "ID_D_Search", 5018, b2),
    Row(30, "ID_D_TitleText", 5044, b2),
    Row(30, "ID_D_TitleText2", 5056, b2),
    Row(30, "ID_D_WEBTITLE", 5020, rg),
    Row(30, "ID_D_MARQUEE", 5030, rg),
    Row(30, "ID_D_TabMenu", 5045, rg),
    Row(30, "ID_D_TabMenuUp", 5047, b3),
    Row(30, "ID_D_TabMenuDown", 5046, b3),
    Row(30, "ID_D_ViewTV", 5048, rg),
    Row(30, "ID_D_Trans", 5051, sl, "투명도 조절"),
    Row(30, "ID_D_TalktoGo", 5054, rg),
    Row(30, "ID_D_MarqueeBGColor", 5055, rg),
    Row(30, "ID_D_TitleTextColor", 5057, rg),
    Row(30, "ID_D_BUFFERING", 5058, rg),
    Row(30, "ID_D_TimePlay_FF", 5065, b3, "온에어 돌아가기"),
    Row(30, "ID_D_NAD", 5067, rg),
    // The main window's own additions, as in window 14.
    AddedRow(30, "ID_D_Story", 5023, b2, "사연과신청곡"),
    AddedRow(30, "ID_D_SongList", 5024, b2, "선곡표"),
    AddedRow(30, "ID_D_Link1", 5025, b2),
    AddedRow(30, "ID_D_Link2", 5026, b2),
    AddedRow(30, "ID_D_Link3", 5027, b2),
    AddedRow(30, "ID_D_ZIZAredetv", 5066, b2, "보는라디오 여기 클릭"),

    // 20: main window, mini layout.
    MiniRow(20, "ID_M_Skin", 5221, bg),
    MiniRow(20, "ID_M_Play", 5222, b3),
    MiniRow(20, "ID_M_Stop", 5223, b3),
    MiniRow(20, "ID_M_MuteOn", 5224, b2),
    MiniRow(20, "ID_M_MuteOff", 5225, b2),
    MiniRow(20, "ID_M_LarkFM", 5228, b2),
    MiniRow(20, "ID_M_PulseFM", 5229, b2),
    MiniRow(20, "ID_M_OBKtv", 5232, b2),
    MiniRow(20, "ID_M_Default", 5233, b2),
    MiniRow(20, "ID_M_Hidden", 5234, b2, "코뿔소 숨기기"),
    MiniRow(20, "ID_M_Help", 5235, b2),
    MiniRow(20, "ID_M_VOL", 5236, sl),
    MiniRow(20, "ID_M_BUFFERING", 5239, rg),

    // 15: login window.
    Row(15, "ID_L_Skin", 5211, bg),
    Row(15, "ID_L_remChk", 5212, rg),
    Row(15, "ID_L_autoChk", 5213, rg),
    Row(15, "ID_L_OK", 5214, b2, "로그인"),
    Row(15, "ID_L_Cancel", 5215, b2, "취소"),
    Row(15, "ID_L_Find", 5216, b2, "아이디/비밀번호 찾기"),
    Row(15, "ID_L_JoinMem", 5217, b2, "회원 가입"),
    Row(15, "ID_L_Info", 5218, b2, "코뿔소 이용안내"),
    Row(15, "ID_L_TextID", 5219, rg),
    Row(15, "ID_L_TextPWD", 5220, rg),

    // 23: preferences dialog.
    Row(23, "ID_X2_Config", 5311, bg),
    Row(23, "ID_X2_StartWithWin", 5314, rg),
    Row(23, "ID_X2_AutoLogin", 5315, rg),
    Row(23, "ID_X2_StartWithOnair", 5320, rg),
    Row(23, "ID_X2_OnTop", 5318, rg),
    Row(23, "ID_X2_Skin1", 5321, rg),
    Row(23, "ID_X2_Skin2", 5322, rg),
    Row(23, "ID_X2_Skin3", 5323, rg),
    Row(23, "ID_X2_Skin4", 5324, rg),
    Row(23, "ID_X2_LarkFM", 5343, rg),
    Row(23, "ID_X2_PulseFM", 5344, rg),
    Row(23, "ID_X2_ChkWeekDay", 5345, rg),
    Row(23, "ID_X2_ChkWeekEnd", 5346, rg),
    Row(23, "ID_X2_List", 5347, rg),
    Row(23, "ID_X2_OK", 5312, b2),
    Row(23, "ID_X2_Cancel", 5313, b2),
    Row(23, "ID_X2_HotMuteKey", 5325, rg),
    Row(23, "ID_X2_AutoShutdown", 5326, rg),
    Row(23, "ID_X2_AfterProgram", 5327, rg),
    Row(23, "ID_X2_AfterTime", 5328, rg),
    Row(23, "ID_X2_SelHour", 5329, rg),
    Row(23, "ID_X2_SelMin", 5330, rg),
    Row(23, "ID_X2_Reserve", 5316, rg),
    Row(23, "ID_X2_ResMyProgram", 5331, rg),
    Row(23, "ID_X2_ResSelect", 5332, rg),
    Row(23, "ID_X2_Close", 5333, b2),
    Row(23, "ID_X2_UseTimeMachine", 5334, rg),
    Row(23, "ID_X2_StartWithToday", 5337, rg),

    // 24: about window.
    Row(24, "ID_X3_About", 5391, bg),
    Row(24, "ID_X3_Close", 5392, b2),
    Row(24, "ID_X3_AboutText", 5393, rg),

    // 31: voice letter panel.
    Row(31, "ID_VO_Skin", 5121, bg),
    Row(31, "ID_VO_Help", 5122, b3),
    Row(31, "ID_VO_Main", 5123, b2),
    Row(31, "ID_VO_Preview", 5124, b3),
    Row(31, "ID_VO_Progress", 5125, sl),
    Row(31, "ID_VO_Record", 5126, b3),
    Row(31, "ID_VO_Reset", 5127, b3),
    Row(31, "ID_VO_Stop", 5128, b3),
    Row(31, "ID_VO_Submit", 5129, b3),
    Row(31, "ID_VO_Web", 5130, rg),
    Row(31, "ID_VO_VOL", 5133, sl),
    Row(31, "ID_VO_MSG", 5134, rg),
    Row(31, "ID_VO_Echo", 5135, rg),
    Row(31, "ID_VO_Digit01", 5136, rg),
    Row(31, "ID_VO_Digit02", 5137, rg),
    Row(31, "ID_VO_Digit03", 5138, rg),
    Row(31, "ID_VO_Digit04", 5139, rg),
    Row(31, "ID_VO_Digit05", 5140, rg),
    Row(31, "ID_VO_Digit06", 5141, rg),
    Row(31, "ID_VO_Digit07", 5142, rg),
    Row(31, "ID_VO_Digit08", 5143, rg),

    // 37: voice letter form.
    Row(37, "ID_VP_Skin", 5181, bg),
    Row(37, "ID_VP_Close", 5182, b2),
    Row(37, "ID_VP_Web", 5183, rg),

    // 39 to 46: digit windows of the voice letter panel, each showing one of its ten digits. Like window 63 they
    // have no background: each covers a region of its parent and takes that region's size.
    Row(39, "ID_DG_00", 5480, b2),
    Row(39, "ID_DG_01", 5481, b2),
    Row(39, "ID_DG_02", 5482, b2),
    Row(39, "ID_DG_03", 5483, b2),
    Row(39, "ID_DG_04", 5484, b2),
    Row(39, "ID_DG_05", 5485, b2),
    Row(39, "ID_DG_06", 5486, b2),
    Row(39, "ID_DG_07", 5487, b2),
    Row(39, "ID_DG_08", 5488, b2),
    Row(39, "ID_DG_09", 5489, b2),
    Row(40, "ID_DG_00", 5480, b2),
    Row(40, "ID_DG_01", 5481, b2),
    Row(40, "ID_DG_02", 5482, b2),
    Row(40, "ID_DG_03", 5483, b2),
    Row(40, "ID_DG_04", 5484, b2),
    Row(40, "ID_DG_05", 5485, b2),
    Row(40, "ID_DG_06", 5486, b2),
    Row(40, "ID_DG_07", 5487, b2),
    Row(40, "ID_DG_08", 5488, b2),
    Row(40, "ID_DG_09", 5489, b2),
    Row(41, "ID_DG_00", 5480, b2),
    Row(41, "ID_DG_01", 5481, b2),
    Row(41, "ID_DG_02", 5482, b2),
    Row(41, "ID_DG_03", 5483, b2),
    Row(41, "ID_DG_04", 5484, b2),
    Row(41, "ID_DG_05", 5485, b2),
    Row(41, "ID_DG_06", 5486, b2),
    Row(41, "ID_DG_07", 5487, b2),
    Row(41, "ID_DG_08", 5488, b2),
    Row(41, "ID_DG_09", 5489, b2),
    Row(42, "ID_DG_00", 5480, b2),
    Row(42, "ID_DG_01", 5481, b2),
    Row(42, "ID_DG_02", 5482, b2),
    Row(42, "ID_DG_03", 5483, b2),
    Row(42, "ID_DG_04", 5484, b2),
    Row(42, "ID_DG_05", 5485, b2),
    Row(42, "ID_DG_06", 5486, b2),
    Row(42, "ID_DG_07", 5487, b2),
    Row(42, "ID_DG_08", 5488, b2),
    Row(42, "ID_DG_09", 5489, b2),
    Row(43, "ID_DG_00", 5480, b2),
    Row(43, "ID_DG_01", 5481, b2),
    Row(43, "ID_DG_02", 5482, b2),
    Row(43, "ID_DG_03", 5483, b2),
    Row(43, "ID_DG_04", 5484, b2),
    Row(43, "ID_DG_05", 5485, b2),
    Row(43, "ID_DG_06", 5486, b2),
    Row(43, "ID_DG_07", 5487, b2),
    Row(43, "ID_DG_08", 5488, b2),
    Row(43, "ID_DG_09", 5489, b2),
    Row(44, "ID_DG_00", 5480, b2),
    Row(44, "ID_DG_01", 5481, b2),
    Row(44, "ID_DG_02", 5482, b2),
    Row(44, "ID_DG_03", 5483, b2),
    Row(44, "ID_DG_04", 5484, b2),
    Row(44, "ID_DG_05", 5485, b2),
    Row(44, "ID_DG_06", 5486, b2),
    Row(44, "ID_DG_07", 5487, b2),
    Row(44, "ID_DG_08", 5488, b2),
    Row(44, "ID_DG_09", 5489, b2),
    Row(45, "ID_DG_00", 5480, b2),
    Row(45, "ID_DG_01", 5481, b2),
    Row(45, "ID_DG_02", 5482, b2),
    Row(45, "ID_DG_03", 5483, b2),
    Row(45, "ID_DG_04", 5484, b2),
    Row(45, "ID_DG_05", 5485, b2),
    Row(45, "ID_DG_06", 5486, b2),
    Row(45, "ID_DG_07", 5487, b2),
    Row(45, "ID_DG_08", 5488, b2),
    Row(45, "ID_DG_09", 5489, b2),
    Row(46, "ID_DG_00", 5480, b2),
    Row(46, "ID_DG_01", 5481, b2),
    Row(46, "ID_DG_02", 5482, b2),
    Row(46, "ID_DG_03", 5483, b2),
    Row(46, "ID_DG_04", 5484, b2),
    Row(46, "ID_DG_05", 5485, b2),
    Row(46, "ID_DG_06", 5486, b2),
    Row(46, "ID_DG_07", 5487, b2),
    Row(46, "ID_DG_08", 5488, b2),
    Row(46, "ID_DG_09", 5489, b2),

    // 21: board panel.
    Row(21, "ID_BO_Skin", 5251, bg),
    Row(21, "ID_BO_CommentText", 5252, rg),
    Row(21, "ID_BO_WebBoard", 5253, rg),
    Row(21, "ID_BO_TEXTCONTENT", 5254, rg),
    Row(21, "ID_BO_Send", 5255, b2),
    Row(21, "ID_BO_BoList", 5256, b2),

    // 51: memo panel.
    Row(51, "ID_JJ_Skin", 5601, bg),
    Row(51, "ID_JJ_New", 5602, b2),
    Row(51, "ID_JJ_Recv", 5603, b2),
    Row(51, "ID_JJ_Write", 5604, b2),
    Row(51, "ID_JJ_Sent", 5605, b2),
    Row(51, "ID_JJ_Browser", 5606, rg),

    // 52: memo writing window.
    Row(52, "ID_JJWR_Skin", 5611, bg),
    Row(52, "ID_JJWR_Add", 5612, b2),
    Row(52, "ID_JJWR_Receiver", 5613, rg),
    Row(52, "ID_JJWR_Content", 5614, rg),
    Row(52, "ID_JJWR_Send", 5615, b2),

    // 56: "my" panel.
    Row(56, "ID_MW_Skin", 5641, bg),
    Row(56, "ID_MW_MYPG", 5642, b2),
    Row(56, "ID_MW_NOTI", 5643, b2),
    Row(56, "ID_MW_Browser", 5644, rg),
    Row(56, "ID_MW_FRIE", 5645, b2),

    // 57: gift panel.
    Row(57, "ID_KW_Skin", 5651, bg),
    Row(57, "ID_KW_Used", 5652, b2),
    Row(57, "ID_KW_Charged", 5653, b2),
    Row(57, "ID_KW_Gift", 5654, b2),
    Row(57, "ID_KW_Mall", 5656, b2),
    Row(57, "ID_KW_Browser", 5657, rg),
    Row(57, "ID_KW_Count", 5658, rg),

    // 61: gift sending form; no window loads it, but skin packs carry it.
    Row(61, "ID_KWGV_Skin", 5675, bg),
    Row(61, "ID_KWGV_SelCount", 5676, rg),
    Row(61, "ID_KWGV_Add", 5677, b2),
    Row(61, "ID_KWGV_Receiver", 5678, rg),
    Row(61, "ID_KWGV_Content", 5679, rg),
    Row(61, "ID_KWGV_Send", 5680, b2),

    // 58: chat room.
    Row(58, "ID_MT_MAIN", 5731, bg),
    Row(58, "ID_MT_SEND", 5733, b2),
    Row(58, "ID_MT_COLOR", 5734, b2),
    Row(58, "ID_MT_EMOTICON", 5735, b2),
    Row(58, "ID_MT_CLEAR", 5736, b2),
    Row(58, "ID_MT_INVITE", 5737, b2),
    Row(58, "ID_MT_PROGRAM_LIST", 5739, rg),
    Row(58, "ID_MT_NICK", 5740, rg),
    Row(58, "ID_MT_MESSAGE", 5741, rg),
    Row(58, "ID_MT_NOTICE", 5742, rg),
    Row(58, "ID_MT_CHANNEL_LIST", 5743, rg),
    Row(58, "ID_MT_MANCOUNT", 5744, b2),
    Row(58, "ID_MT_EMOTICON_NICK_CHANGE", 5745, rg),
    Row(58, "ID_MT_EMOTICON_NICK_SEL", 5746, b2),
    Row(58, "ID_MT_OUT", 5747, b2),
    Row(58, "ID_MT_EMOTICON_CHAT_CHANGE", 5748, rg),

    // 59: chat emoticon picker.
    Row(59, "ID_MT_EM_MAIN", 5751, bg),
    Row(59, "ID_MT_EM_CLOSE", 5752, b2),
    Row(59, "ID_MT_EM_0", 5753, b2, "/방긋/"),
    Row(59, "ID_MT_EM_1", 5754, b2, "/실망/"),
    Row(59, "ID_MT_EM_2", 5755, b2, "/으으/"),
    Row(59, "ID_MT_EM_3", 5756, b2, "/잠/"),
    Row(59, "ID_MT_EM_4", 5757, b2, "/오우/"),
    Row(59, "ID_MT_EM_5", 5758, b2, "/버럭/"),
    Row(59, "ID_MT_EM_6", 5759, b2, "/깔깔/"),
    Row(59, "ID_MT_EM_7", 5760, b2, "/통곡/"),
    Row(59, "ID_MT_EM_8", 5761, b2, "/사랑/"),
    Row(59, "ID_MT_EM_9", 5762, b2, "/선물/"),
    Row(59, "ID_MT_EM_10", 5763, b2, "/커피/"),
    Row(59, "ID_MT_EM_11", 5764, b2, "/약속/"),
    Row(59, "ID_MT_EM_DELETE", 5765, b2),

    // 60: chat colour picker.
    Row(60, "ID_MT_CL_MAIN", 5771, bg),
    Row(60, "ID_MT_CL_BLACK", 5772, b2),
    Row(60, "ID_MT_CL_MAROON", 5773, b2),
    Row(60, "ID_MT_CL_BLUE", 5774, b2),
    Row(60, "ID_MT_CL_TEAL", 5775, b2),
    Row(60, "ID_MT_CL_RED", 5776, b2),
    Row(60, "ID_MT_CL_GREEN", 5777, b2),
    Row(60, "ID_MT_CL_FUCHSIA", 5778, b2),
    Row(60, "ID_MT_CL_GRAY", 5779, b2),
    Row(60, "ID_MT_CL_LIME", 5780, b2),
    Row(60, "ID_MT_CL_OLIVE", 5781, b2),
    Row(60, "ID_MT_CL_AQUA", 5782, b2),
    Row(60, "ID_MT_CL_SILVER", 5783, b2),
    Row(60, "ID_MT_CL_YELLOW", 5784, b2),
    Row(60, "ID_MT_CL_NAVY", 5785, b2),
    Row(60, "ID_MT_CL_PURPLE", 5786, b2),
    Row(60, "ID_MT_CL_WHITE", 5787, b2),
    Row(60, "ID_MT_CL_CLOSE", 5789, b2),

    // 63: nickname emoticon strip of the chat room.
    Row(63, "ID_MT_NICK_EM_00", 5800, b2),
    Row(63, "ID_MT_NICK_EM_01", 5801, b2),
    Row(63, "ID_MT_NICK_EM_02", 5802, b2),
    Row(63, "ID_MT_NICK_EM_03", 5803, b2),
    Row(63, "ID_MT_NICK_EM_04", 5804, b2),
    Row(63, "ID_MT_NICK_EM_05", 5805, b2),
    Row(63, "ID_MT_NICK_EM_06", 5806, b2),
    Row(63, "ID_MT_NICK_EM_07", 5807, b2),
    Row(63, "ID_MT_NICK_EM_08", 5808, b2),
    Row(63, "ID_MT_NICK_EM_09", 5809, b2),
    Row(63, "ID_MT_NICK_EM_10", 5810, b2),
    Row(63, "ID_MT_NICK_EM_11", 5811, b2),
    Row(63, "ID_MT_NICK_EM_NULL", 5812, b2),

    // 64: chat intro.
    Row(64, "ID_MTINTRO_MAIN", 5820, bg),
    Row(64, "ID_MTINTRO_WEB", 5821, rg),
    Row(64, "ID_MTINTRO_TITLE_00", 5822, b2),
    Row(64, "ID_MTINTRO_TITLE_01", 5823, b2),
    Row(64, "ID_MTINTRO_TITLE_02", 5824, b2),
    Row(64, "ID_MTINTRO_TITLE_03", 5825, b2),
    Row(64, "ID_MTINTRO_TITLE_04", 5826, b2),
    Row(64, "ID_MTINTRO_TITLE_05", 5827, b2),
    Row(64, "ID_MTINTRO_TITLE_06", 5828, b2),
    Row(64, "ID_MTINTRO_TITLE_07", 5829, b2),
    Row(64, "ID_MTINTRO_NO_MYPGM", 5830, b2),
    Row(64, "ID_MTINTRO_ADD_MYPGM", 5831, b2),
    Row(64, "ID_MTINTRO_COUNT_00", 5832, b2),
    Row(64, "ID_MTINTRO_COUNT_01", 5833, b2),
    Row(64, "ID_MTINTRO_COUNT_02", 5834, b2),
    Row(64, "ID_MTINTRO_COUNT_03", 5835, b2),
    Row(64, "ID_MTINTRO_COUNT_04", 5836, b2),
    Row(64, "ID_MTINTRO_COUNT_05", 5837, b2),
    Row(64, "ID_MTINTRO_COUNT_06", 5838, b2),
    Row(64, "ID_MTINTRO_COUNT_07", 5839, b2),

    // 53: popup A.
    Row(53, "ID_POPA_Skin", 5621, bg),
    Row(53, "ID_POPA_Close", 5622, b2),
    Row(53, "ID_POPA_Browser", 5623, rg),
    Row(53, "ID_POPA_Title", 5624, b2),

    // 54: popup B.
    Row(54, "ID_POPB_Skin", 5625, bg),
    Row(54, "ID_POPB_Close", 5626, b2),
    Row(54, "ID_POPB_Browser", 5627, rg),
    Row(54, "ID_POPB_Title", 5628, b2),

    // 55: popup C.
    Row(55, "ID_POPC_Skin", 5629, bg),
    Row(55, "ID_POPC_Close", 5630, b2),
    Row(55, "ID_POPC_Browser", 5631, rg),
    Row(55, "ID_POPC_Title", 5632, b2),

    // 62: popup D.
    Row(62, "ID_POPD_Skin", 5633, bg),
    Row(62, "ID_POPD_Close", 5634, b2),
    Row(62, "ID_POPD_Browser", 5635, rg),
    Row(62, "ID_POPD_Title", 5636, b2),

    // 65: popup E, closed by its page alone.
    Row(65, "ID_POPE_Skin", 5637, bg),
    Row(65, "ID_POPE_Browser", 5638, rg),
    Row(65, "ID_POPE_Title", 5639, b2),

    // 67: popup F.
    Row(67, "ID_POPF_Skin", 5640, bg),
    Row(67, "ID_POPF_Close", 5641, b2),
    Row(67, "ID_POPF_Browser", 5642, rg),
    Row(67, "ID_POPF_Title", 5643, b2),

    // 68: popup G.
    Row(68, "ID_POPG_Skin", 5644, bg),
    Row(68, "ID_POPG_Close", 5645, b2),
    Row(68, "ID_POPG_Browser", 5646, rg),
    Row(68, "ID_POPG_Title", 5647, b2),

    // 69: popup H.
    Row(69, "ID_POPH_Skin", 5900, bg),
    Row(69, "ID_POPH_Close", 5901, b2),
    Row(69, "ID_POPH_Browser", 5902, rg),
    Row(69, "ID_POPH_Title", 5903, b2),

    // 70: popup I.
    Row(70, "ID_POPI_Skin", 5905, bg),
    Row(70, "ID_POPI_Close", 5906, b2),
    Row(70, "ID_POPI_Browser", 5907, rg),
    Row(70, "ID_POPI_Title", 5908, b2),

    // 66: popup Z, a message with an OK button.
    Row(66, "ID_POPZ_Skin", 5700, bg),
    Row(66, "ID_POPZ_Close", 5701, b2),
    Row(66, "ID_POPZ_Title", 5702, b2),
    Row(66, "ID_POPZ_Message", 5703, b2),
    Row(66, "ID_POPZ_OK", 5704, b2),

    // 47: notification balloon.
    Row(47, "ID_B_Skin", 5351, bg),
    Row(47, "ID_B_CLOSE", 5352, b2),
    Row(47, "ID_B_MSG1", 5353, rg),
    Row(47, "ID_B_MSG2", 5354, rg),
    Row(47, "ID_B_MSG3", 5355, rg),
    Row(47, "ID_B_MSG4", 5356, rg),

    // 48: buffering indicator.
    Row(48, "ID_X_BUFFERING", 5395, bg),

    // 49: login advertisement.
    Row(49, "ID_LIA_Skin", 5411, bg),
    Row(49, "ID_LIA_Web", 5412, rg),
    Row(49, "ID_LIA_Close", 5413, b2),

    // 50: logout advertisement.
    Row(50, "ID_LOA_Skin", 5421, bg),
    Row(50, "ID_LOA_Web", 5422, rg),
    Row(50, "ID_LOA_Close", 5423, b2),

    // 27: timed advertisement.
    Row(27, "ID_PA_Skin", 5401, bg),
    Row(27, "ID_PA_Web", 5402, rg),
    Row(27, "ID_PA_Close", 5403, b2),

    // 28: side panel.
    Row(28, "ID_O_Skin", 5101, bg),
    Row(28, "ID_O_Content", 5102, rg),
    Row(28, "ID_O_Close", 5103, b2),
    Row(28, "ID_O_TabMenu", 5104, rg),
    Row(28, "ID_O_TabMenuUp", 5106, b3),
    Row(28, "ID_O_TabMenuDown", 5105, b3),
    Row(28, "ID_O_AD", 5107, rg),

    // 34: main window, mini viewer layout.
    Row(34, "ID_MV_Skin", 5281, bg),
    Row(34, "ID_MV_WEB", 5283, rg),
    Row(34, "ID_MV_LarkFM", 5284, b2),
    Row(34, "ID_MV_PulseFM", 5285, b2),
    Row(34, "ID_MV_ObkTV", 5286, b2),
    // The viewer-mode channel buttons, which this layout's channel marks and button handling address; without
    // rows they would never load.
    AddedRow(34, "ID_MV_LarkFMtv", 5287, b2),
    AddedRow(34, "ID_MV_PulseFMtv", 5288, b2),

    // 16: viewer of the radio channels.
    Row(16, "ID_S_Skin", 5261, bg),
    Row(16, "ID_S_WEB", 5264, rg),

    // 17: viewer of the mini viewer layout.
    Row(17, "ID_SM_Skin", 5291, bg),
    Row(17, "ID_SM_WEB", 5292, rg),

    // 33: viewer of television and on-demand pages.
    Row(33, "ID_TV_Skin", 5271, bg),
    Row(33, "ID_TV_WEB", 5274, rg),

    // 36: writing form; no window loads it, but skin packs carry it.
    Row(36, "ID_TK_Skin", 5171, bg),
    Row(36, "ID_TK_TEXTCONTENT", 5172, rg),
    Row(36, "ID_TK_Send", 5173, b2),
    Row(36, "ID_TK_BoList", 5174, b2),
};

// Counts runs of equal window numbers. A new run starts at the first row and at every row whose
// window differs from the row before. For rows with windows 14, 14, 29, 30, 30 the count goes 1,
// 1, 2, 3, 3, giving 3. Being constexpr, it runs at compile time to size kWindows.
constexpr std::size_t CountWindows()
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        // i == 0 is tested first, so the short-circuit keeps kRows[i - 1] from being read at the
        // first row, where it would index before the array.
        if (i == 0 || kRows[i].window != kRows[i - 1].window) {
            ++count;
        }
    }
    // A built-in array cannot have zero length, so the count is at least 1 as long as kRows
    // compiles.
    return count;
}

// An immediately invoked constexpr lambda fills a std::array sized by CountWindows with the window
// of each run's first row. The order is the table's, not sorted: 14, 29, 30, 20, 15, 23 and so on.
// This run test and the one in CountWindows must stay identical, or next would no longer end
// exactly at the array's size.
constexpr auto kWindows = [] {
    // The empty braces value-initialise the array, so every slot is zero before the loop writes
    // it.
    std::array<int, CountWindows()> windows{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        if (i == 0 || kRows[i].window != kRows[i - 1].window) {
            windows[next++] = kRows[i].window;
        }
    }
    return windows;
}();

// Pairs a window number with the skin pack it always loads from. The views refer to string
// literals, so they stay valid for the program's whole run.
struct FixedPackRow {
    int window;
    std::string_view pack;
};

// Searched linearly by FixedPack, so only the first row for a window counts, and windows not
// listed have no fixed pack. Every window listed here also has rows in kRows.
constexpr FixedPackRow kFixedPacks[] = {
    // The preferences and about dialogs look the same in every skin.
    {23, "_common_"},
    {24, "_common_"},
    // Every opener of a popup passes the common pack.
    {53, "_common_"},
    {54, "_common_"},
    {55, "_common_"},
    {62, "_common_"},
    {65, "_common_"},
    {66, "_common_"},
    {67, "_common_"},
    {68, "_common_"},
    {69, "_common_"},
    {70, "_common_"},
    // The advertisement windows wear the broadcaster's advertisement skin.
    {27, "skin11"},
    {49, "skin11"},
    {50, "skin11"},
};

}  // namespace

// Returns the entire table. The span refers to a namespace-scope array with static storage, so the
// span and any pointer taken from it stay valid for the program's life.
std::span<const SkinCatalogue::ElementDef> SkinCatalogue::Rows()
{
    return kRows;
}

// Finds the first row of the window, then the first later row of another window; the span between
// them is that window's run. For an unknown window, first equals end, find_if_not starts at end,
// and the span is empty. For window 24 the run is its three rows, ID_X3_About to ID_X3_AboutText.
std::span<const SkinCatalogue::ElementDef> SkinCatalogue::WindowRows(int window)
{
    // The same predicate serves both searches, so the start and the end of the run are judged by
    // one test.
    const auto inWindow = [window](const ElementDef& row) { return row.window == window; };
    const auto first = std::find_if(std::begin(kRows), std::end(kRows), inWindow);
    // Starting this search from first, not from the beginning of the table, is what limits the
    // span to one contiguous run.
    const auto last = std::find_if_not(first, std::end(kRows), inWindow);
    return {first, last};
}

// Looks up an element by number inside one window's run. It returns a pointer into the static
// table, or null when the window is unknown or lacks that number; if a run held the same number
// twice, the earliest row would win. For example, Find(29, 5068) yields the ID_D_SAD row, while
// Find(14, 5068) yields null because that region appears only in window 29's run.
const SkinCatalogue::ElementDef* SkinCatalogue::Find(int window, std::int32_t number)
{
    const auto rows = WindowRows(window);
    const auto found =
        std::find_if(rows.begin(), rows.end(), [number](const ElementDef& row) { return row.number == number; });
    // &*found turns the span iterator into a plain pointer into kRows. It is formed only after the
    // end check, because dereferencing the end iterator is undefined.
    return found == rows.end() ? nullptr : &*found;
}

// Same search as Find, but by name, compared through util::EqualsNoCase. Names such as ID_D_Mini
// recur in windows 14, 29 and 30, so the window decides which row can match, and the earliest
// match in the run is returned.
const SkinCatalogue::ElementDef* SkinCatalogue::FindByName(int window, std::string_view name)
{
    const auto rows = WindowRows(window);
    // The lambda captures the name view by value and reads it only during this call, so the
    // caller's string needs to outlive just this call.
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [name](const ElementDef& row) { return util::EqualsNoCase(row.name, name); });
    return found == rows.end() ? nullptr : &*found;
}

// Lists each window that has at least one row, once per run, in the order the table gives them.
// The window list is computed at compile time, so this call does no work beyond forming the span.
std::span<const int> SkinCatalogue::Windows()
{
    return kWindows;
}

// Returns the pack name a fixed window always uses, or a default-constructed view when the window
// has no row in kFixedPacks. For example, FixedPack(27) gives skin11 and FixedPack(14) gives the
// empty view.
std::string_view SkinCatalogue::FixedPack(int window)
{
    const auto found = std::find_if(std::begin(kFixedPacks), std::end(kFixedPacks),
                                    [window](const FixedPackRow& row) { return row.window == window; });
    // The returned view points at a literal in kFixedPacks, so callers may keep it without
    // copying.
    return found == std::end(kFixedPacks) ? std::string_view() : found->pack;
}

// Returns an empty string for rows written without a tooltip. Otherwise the UTF-8 literal from the
// table goes through util::Cp949::FromUtf8Lossy, and the converted string is returned by value for
// the caller to own.
std::string SkinCatalogue::Tooltip(const ElementDef& row)
{
    return row.tooltipUtf8 == nullptr ? std::string() : util::Cp949::FromUtf8Lossy(row.tooltipUtf8);
}
