#pragma once

#include "Lib/util/Util.h"

// Every text the program shows, in one place.
namespace texts {

extern const util::Cp949Literal kMessageCaption;
extern const util::Cp949Literal kSocketInitFailed;
extern const util::Cp949Literal kPartnerRunning;
extern const util::Cp949Literal kAlreadyRunning;
// printf form: the error kind and the error name.
extern const util::Cp949Literal kDamagedSkin;
extern const util::Cp949Literal kNetModuleMissing;
extern const util::Cp949Literal kSkinListUnavailable;

// The main window and the tray menu.
// The main window's title and the tray icon's tooltip.
extern const util::Cp949Literal kMainWindowTitle;
extern const util::Cp949Literal kTrayOnTop;
extern const util::Cp949Literal kTrayWake;
extern const util::Cp949Literal kTraySleep;
extern const util::Cp949Literal kTrayPlay;
extern const util::Cp949Literal kTrayStop;
extern const util::Cp949Literal kTrayShortcuts;
extern const util::Cp949Literal kTraySchedule;
extern const util::Cp949Literal kTrayLarkHome;
extern const util::Cp949Literal kTrayPulseHome;
extern const util::Cp949Literal kTrayHomePage;
extern const util::Cp949Literal kTrayPreferences;
extern const util::Cp949Literal kTrayLogin;
extern const util::Cp949Literal kTrayLogout;
extern const util::Cp949Literal kTrayAbout;
extern const util::Cp949Literal kTrayExit;
extern const util::Cp949Literal kTrayAdTest;
extern const util::Cp949Literal kNotLoggedIn;
extern const util::Cp949Literal kEnterSearchWord;
extern const util::Cp949Literal kTermsPopupTitle;
extern const util::Cp949Literal kTodayPopupTitle;

// The login.
extern const util::Cp949Literal kLoginNetworkFailed;
extern const util::Cp949Literal kLoginWrongPassword;
extern const util::Cp949Literal kLoginBlacklisted;
extern const util::Cp949Literal kLoginUnknownId;
extern const util::Cp949Literal kLoginSeceding;
extern const util::Cp949Literal kLoginForeignSocialFirst;
extern const util::Cp949Literal kLoginForeignSocialLast;
// Where members abroad send their corrected details.
extern const util::Cp949Literal kSupportMail;
extern const util::Cp949Literal kLoginNeedsRealName;
extern const util::Cp949Literal kLoginServerUnreachable;
extern const util::Cp949Literal kLoginCheckIdAndPassword;
extern const util::Cp949Literal kLoginRememberId;
extern const util::Cp949Literal kLoginAutomatic;
extern const util::Cp949Literal kLoginInProgress;
extern const util::Cp949Literal kLoginWindowTitle;

// Playback.
extern const util::Cp949Literal kPeerClientMissing;
extern const util::Cp949Literal kStreamKeyFailed;

// The chat server ended the link: the listener logged in on another computer.
extern const util::Cp949Literal kDuplicateLogin;

// The chat rooms.
extern const util::Cp949Literal kChatCaption;
extern const util::Cp949Literal kChatMoveRoom;
extern const util::Cp949Literal kChatRoomUnknown;
extern const util::Cp949Literal kChatRoomFull;
extern const util::Cp949Literal kChatRoomFailed;
extern const util::Cp949Literal kChatOnAir;
// printf form: the room's name, between double quotes.
extern const util::Cp949Literal kChatEntered;
extern const util::Cp949Literal kChatFrozenOnEntry;
// printf form: the room's name.
extern const util::Cp949Literal kChatWelcome;
// printf form: the member's display name and id.
extern const util::Cp949Literal kChatMember;
extern const util::Cp949Literal kChatMemberEntered;
extern const util::Cp949Literal kChatMemberLeft;
// printf form: the head-count.
extern const util::Cp949Literal kChatHeadCount;
extern const util::Cp949Literal kChatMuteSelf;
extern const util::Cp949Literal kChatFreezeQuestion;
extern const util::Cp949Literal kChatFrozen;
extern const util::Cp949Literal kChatReleased;
// printf form: the muted member's display name and id.
extern const util::Cp949Literal kChatMutedOther;
extern const util::Cp949Literal kChatMutedSelf;
extern const util::Cp949Literal kChatClosingSoon;
extern const util::Cp949Literal kChatClosed;
extern const util::Cp949Literal kChatEnterFirst;
extern const util::Cp949Literal kChatPersons;
// The chat window and its intro.
extern const util::Cp949Literal kChatNickPlaceholder;
extern const util::Cp949Literal kChatAddFriendTitle;
extern const util::Cp949Literal kChatInviteTitle;
extern const util::Cp949Literal kChatMuteCaption;
extern const util::Cp949Literal kChatMuteLine;
extern const util::Cp949Literal kChatMuteId;
extern const util::Cp949Literal kChatMuteOk;
extern const util::Cp949Literal kChatMuteCancel;
extern const util::Cp949Literal kChatAddMyProgram;

// The side panel's window; it is never shown as a title, but tells the window apart.
extern const util::Cp949Literal kSidePanelTitle;

// The popups of page links.
extern const util::Cp949Literal kPopupMemoReceived;
extern const util::Cp949Literal kPopupMemoSent;
extern const util::Cp949Literal kPopupFriendDelete;
extern const util::Cp949Literal kPopupFriendSearch;
extern const util::Cp949Literal kPopupMyProgramFriends;
extern const util::Cp949Literal kPopupGiftExchange;
// The title of a page's own popup that names none.
extern const util::Cp949Literal kPopupDefaultTitle;

// Refusals of what the listener publishes: chat lines, memos and board posts.
extern const util::Cp949Literal kChatLineEmpty;
extern const util::Cp949Literal kChatTooFast;
extern const util::Cp949Literal kChatRepeated;
extern const util::Cp949Literal kChatBannedWord;
extern const util::Cp949Literal kMemoNoReceiver;
extern const util::Cp949Literal kPublishNoContent;
extern const util::Cp949Literal kPublishBannedWord;
extern const util::Cp949Literal kMemoMarkup;
extern const util::Cp949Literal kBoardTooFast;
extern const util::Cp949Literal kBoardMarkup;
extern const util::Cp949Literal kBoardNoProgramme;

// The notification balloon's own notices; each "%s" takes a text the chat server sent.
extern const util::Cp949Literal kBalloonGiftArrived;
extern const util::Cp949Literal kBalloonMemoArrived;
extern const util::Cp949Literal kBalloonRoomInvite;
extern const util::Cp949Literal kBalloonFriendAdded;

}  // namespace texts
