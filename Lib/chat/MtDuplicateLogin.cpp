/*
 * The body is empty, so reading or writing touches only the tail.
 */
#include "Lib/chat/MtDuplicateLogin.h"

void MtDuplicateLogin::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    (void)bWrite;
    (void)clsSerial;
}

void MtDuplicateLogin::Reset() {}
