/*
 * Defines the program's shown texts as namespace-scope constants, each a util::Cp949Literal built
 * from a source literal and grouped as the header groups them. Because they are namespace-scope
 * objects of this file, the language leaves their construction order unspecified relative to other
 * files' static objects. For that reason no other file's static initializer should read them.
 */
#include "program/Tonlet/core/Texts.h"

namespace texts {

// This is the caption ShowMessage puts on every box it shows; ShowMessageAs callers pass their own
// caption instead.
const util::Cp949Literal kMessageCaption("OBK 코뿔소");
const util::Cp949Literal kSocketInitFailed("Windows 소켓 초기화에 실패하였습니다.");
// The "\n" here and in the other texts is already a real newline, which ShowMessage passes through
// unchanged; only a literal backslash followed by n is expanded there.
const util::Cp949Literal kPartnerRunning("Palaver-OBK 코뿔소가 실행중 입니다.\n종료후 다시 시작 해주십시오");
const util::Cp949Literal kAlreadyRunning("코뿔소가 컴퓨터 어딘가에 이미 있습니다.\n다시 시작하시겠습니까?");
const util::Cp949Literal kNetModuleMissing(
    "실시간 서비스 모듈(QxNetModule10.dll)을 로드할 수 없습니다.\n프로그램을 다시 시작하여 주세요.");
const util::Cp949Literal kSkinListUnavailable("스킨 정보를 가져올 수 없습니다.");
// Takes an int for %d first and a C string for %s second; arguments of other types or in another
// order give undefined behaviour in the printf family.
const util::Cp949Literal kDamagedSkin("[%d]스킨(%s)에 손상이 있습니다.\n프로그램을 재설치하여 주세요.");

const util::Cp949Literal kMainWindowTitle("OBK코뿔소");
const util::Cp949Literal kTrayOnTop("코뿔소 항상 위로");
const util::Cp949Literal kTrayWake("코뿔소 깨우기");
const util::Cp949Literal kTraySleep("코뿔소 재우기");
const util::Cp949Literal kTrayPlay("라디오 틀기");
const util::Cp949Literal kTrayStop("라디오 끄기");
const util::Cp949Literal kTrayShortcuts("바로가기");
const util::Cp949Literal kTraySchedule("편성표");
const util::Cp949Literal kTrayLarkHome("101.3 Home");
const util::Cp949Literal kTrayPulseHome("105.9 Home");
const util::Cp949Literal kTrayHomePage("코뿔소 홈페이지");
const util::Cp949Literal kTrayPreferences("환경 설정");
const util::Cp949Literal kTrayLogin("로그인");
const util::Cp949Literal kTrayLogout("로그아웃");
const util::Cp949Literal kTrayAbout("코뿔소는?");
const util::Cp949Literal kTrayExit("종료");
const util::Cp949Literal kTrayAdTest("돌발광고 테스트");
const util::Cp949Literal kNotLoggedIn("로그인 되어있지 않습니다.");
const util::Cp949Literal kEnterSearchWord("검색할 단어를 입력하세요.");
const util::Cp949Literal kTermsPopupTitle("코뿔소 약관");
const util::Cp949Literal kTodayPopupTitle("코뿔소 투데이");

const util::Cp949Literal kLoginNetworkFailed("네트워크 초기화 문제로 로그인을 실패하였습니다.\n프로그램 종료 후 다시 시도해 주시기 바랍니다.");
const util::Cp949Literal kLoginWrongPassword("패스워드가 맞지 않습니다. 다시 입력하십시요!");
const util::Cp949Literal kLoginBlacklisted("회원님은 블랙리스트에 등록되어 있습니다. 고객 센터에 문의 하세요!");
const util::Cp949Literal kLoginUnknownId("등록된 아이디가 아닙니다!");
const util::Cp949Literal kLoginSeceding("탈퇴신청하신 ID입니다!");
// Ends mid-sentence with a trailing space; kSupportMail and kLoginForeignSocialLast, which starts
// with a space, complete the message when they follow it.
const util::Cp949Literal kLoginForeignSocialFirst("주민등록번호가 잘못되어 있습니다. \n정보수정을 해주셔야 로그인을 하실 수 있습니다. \n올바른 주민등록번호를 이름, E-mail 등과 함께 ");
const util::Cp949Literal kSupportMail("help@obk-radio.example");
const util::Cp949Literal kLoginForeignSocialLast(" 로 보내주시기 바랍니다.");
const util::Cp949Literal kLoginNeedsRealName("'실명 인증이 필요합니다. OBK 사이트에서 로그인 후 인증을 받으신 후 이용하시기 바랍니다.!!");
const util::Cp949Literal kLoginServerUnreachable("로그인 서버에 접속하지 못하였습니다.\n잠시 후 다시 시도해 주시기 바랍니다.");
const util::Cp949Literal kLoginCheckIdAndPassword("아이디/암호 확인 후 다시 로그인 해 주세요.");
const util::Cp949Literal kLoginRememberId("아이디 기억");
const util::Cp949Literal kLoginAutomatic("자동 로그인");
const util::Cp949Literal kLoginInProgress("로그인 중입니다...");
const util::Cp949Literal kLoginWindowTitle("로그인");

const util::Cp949Literal kPeerClientMissing("클라이언트 생성에 실패 하였습니다. 재시도 하여 주시기 바랍니다.");
const util::Cp949Literal kStreamKeyFailed("보안 인증에 실패 하였습니다.\n잠시후 다시 시도해 주시기 바랍니다.");

const util::Cp949Literal kDuplicateLogin("다른 PC에서 접속 하여 로그아웃 되었습니다.\n로그인 후 사용하여 주시기 바랍니다.");

const util::Cp949Literal kChatCaption("코뿔소와 함께하는 초원톡");
const util::Cp949Literal kChatMoveRoom("현재 접속된 초원이 있습니다.\n이동하시겠습니까?");
const util::Cp949Literal kChatRoomUnknown("초원 정보가 정확하지 않아\n접속 할 수 없습니다.\n잠시후 다시 시도해 주시기 바랍니다.");
const util::Cp949Literal kChatRoomFull("초원 입장 제한 인원 초과 입니다.\n잠시후 다시 시도해 주시기 바랍니다.");
const util::Cp949Literal kChatRoomFailed("초원 접속에 실패 하였습니다.\n잠시후 다시 시도해 주시기 바랍니다.");
const util::Cp949Literal kChatOnAir("현재 방송중인 방에는 입장하실 수 없습니다.");
const util::Cp949Literal kChatEntered("\"%s\" 초원톡에 입장하였습니다.");
const util::Cp949Literal kChatFrozenOnEntry("현재 관리자님께서 잠시 채팅 금지를 내리셨습니다.");
// Carries markup tags rather than newlines, so it reads correctly only where markup is rendered,
// not in a plain message box.
const util::Cp949Literal kChatWelcome("<center>[%s]<br>초원에 오신걸 환영 합니다.</center>");
const util::Cp949Literal kChatMember("%s (%s)님이");
// Starts with a space, as kChatMemberLeft does, so either can follow a filled-in kChatMember,
// which ends without one.
const util::Cp949Literal kChatMemberEntered(" 입장하였습니다.");
const util::Cp949Literal kChatMemberLeft(" 퇴장하였습니다.");
const util::Cp949Literal kChatHeadCount("%d 명");
const util::Cp949Literal kChatMuteSelf("본인을 벙어리로 만들수는 없습니다!!!");
const util::Cp949Literal kChatFreezeQuestion("전체 벙어리를 하시겠습니까?\n확인은 [예], 해제는 [아니오]");
// Breaks its lines with <br>, as kChatClosingSoon does, while kChatClosed and kChatMutedSelf use
// newlines. Moving a text of one kind into the other kind of view would show the tags as text or
// fold the newlines into spaces.
const util::Cp949Literal kChatFrozen("관리자님께서 잠시 전체 채팅 금지를 하셨습니다.<br>잠시후 초원장께서 해제후 이용 가능 합니다.");
const util::Cp949Literal kChatReleased("관리자님께서 채팅 금지를 해제하셨습니다.");
const util::Cp949Literal kChatMutedOther("%s(%s)님께서 벙어리가 되었습니다.");
const util::Cp949Literal kChatMutedSelf("관리자가 벙어리로 만들었습니다.\n15분간 벙어리 상태 입니다.");
const util::Cp949Literal kChatClosingSoon("잠시후 방송 시작으로 인해 퇴장될 예정입니다..<br>양해 부탁 드립니다 (--)(__)");
const util::Cp949Literal kChatClosed("방송이 시작되어\n초원에서 퇴장되었습니다.");
const util::Cp949Literal kChatEnterFirst("먼저 초원톡에 입장해 주세요");
const util::Cp949Literal kChatPersons("명");
const util::Cp949Literal kChatNickPlaceholder("채팅 닉네임을 입력하세요");
const util::Cp949Literal kChatAddFriendTitle("친구 추가 하기");
const util::Cp949Literal kChatInviteTitle("초원초대하기");
const util::Cp949Literal kChatMuteCaption("벙어리 만들기");
const util::Cp949Literal kChatMuteLine("특정 사용자 벙어리 만들기");
const util::Cp949Literal kChatMuteId("ID :");
const util::Cp949Literal kChatMuteOk("확인");
const util::Cp949Literal kChatMuteCancel("취소");
const util::Cp949Literal kChatAddMyProgram("My 프로그램으로 이동 합니다.\n[등록] 버튼을 눌러 등록해주세요.");

const util::Cp949Literal kSidePanelTitle("코뿔소 콘텐츠");

const util::Cp949Literal kPopupMemoReceived("받은 쪽지");
const util::Cp949Literal kPopupMemoSent("보낸 쪽지");
const util::Cp949Literal kPopupFriendDelete("친구 삭제");
const util::Cp949Literal kPopupFriendSearch("친구 검색");
const util::Cp949Literal kPopupMyProgramFriends("My프로그램 친구");
const util::Cp949Literal kPopupGiftExchange("키위 교환");
const util::Cp949Literal kPopupDefaultTitle("코뿔소");

const util::Cp949Literal kChatLineEmpty("채팅 메세지를 입력하세요");
const util::Cp949Literal kChatTooFast("초원의 법칙을 따라 주세요");
const util::Cp949Literal kChatRepeated("초원에서는 도배 금지 입니다");
const util::Cp949Literal kChatBannedWord("코뿔소의 정서에 좋지 않은 언어 입니다.");
const util::Cp949Literal kMemoNoReceiver("받을 사람을 입력해 주세요.");
const util::Cp949Literal kPublishNoContent("내용을 입력해 주세요.");
const util::Cp949Literal kPublishBannedWord("고운말 쓰기 운동본부\n에서 알려드립니다.\n\"욕설/비속어는 금지 입니다\"");
const util::Cp949Literal kMemoMarkup("코뿔소는 태그를 보낼 수 없습니다.");
const util::Cp949Literal kBoardTooFast("코뿔소는 이렇게 빨리 읽지는 못한답니다.");
const util::Cp949Literal kBoardMarkup("코뿔소는 태그를 좋아하지 않습니다.");
const util::Cp949Literal kBoardNoProgramme("방송이 선택되어 있지 않습니다.");

// Takes one string argument, as kBalloonMemoArrived does, while kBalloonRoomInvite and
// kBalloonFriendAdded take two, filled in the order their %s marks appear.
const util::Cp949Literal kBalloonGiftArrived("%s개 키위가\n도착하였습니다.");
const util::Cp949Literal kBalloonMemoArrived("새 쪽지가 %s개\n도착 하였습니다.");
const util::Cp949Literal kBalloonRoomInvite("%s님이\n[%s]\n초원톡에 초대하였습니다.\n참여하시겠습니까?");
const util::Cp949Literal kBalloonFriendAdded("%s님이\n[%s]\n에 친구로 추가하였습니다.\n수락하시겠습니까?");

}  // namespace texts
