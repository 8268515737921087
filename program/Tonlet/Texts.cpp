/*
 * Defines the caption and the start-up and skin messages that ShowMessage and the application
 * display, each held as a CP949 literal.
 */
#include "program/Tonlet/Texts.h"

namespace texts {

const util::Cp949Literal kMessageCaption("OBK 코뿔소");
const util::Cp949Literal kSocketInitFailed("Windows 소켓 초기화에 실패하였습니다.");
const util::Cp949Literal kPartnerRunning("Palaver-OBK 코뿔소가 실행중 입니다.\n종료후 다시 시작 해주십시오");
const util::Cp949Literal kAlreadyRunning("코뿔소가 컴퓨터 어딘가에 이미 있습니다.\n다시 시작하시겠습니까?");
const util::Cp949Literal kDamagedSkin("[%d]스킨(%s)에 손상이 있습니다.\n프로그램을 재설치하여 주세요.");

}  // namespace texts
