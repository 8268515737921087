// The setup file's exports: each calls the operation of the same name; CApiSetupFile takes these very arguments
// and keeps the out-buffer rules itself.
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSetupFile.h"
#include "netmodule/CQxHandleTable.h"
#include "netmodule/QxExportSupport.h"

namespace {

// Unlike the other lookups, this one raises the assertion itself on an unknown handle. The exports
// below therefore only test the pointer for null.
CApiSetupFile* FindSetup(void* setup)
{
    CApiSetupFile* pSetup = CQxHandleTable::Get().FindSetupFile(setup);
    API_ASSERT(pSetup != NULL);
    return pSetup;
}

}  // namespace

void Dll_Ory_SetupFile_Lock(void* setup)
{
    QxGuardVoid([&] {
        // With an unknown handle, Lock, UnLock, SetFileName and DeleteAll each do nothing beyond
        // the report from FindSetup.
        if (CApiSetupFile* pSetup = FindSetup(setup)) {
            pSetup->Lock();
        }
    });
}

void Dll_Ory_SetupFile_UnLock(void* setup)
{
    QxGuardVoid([&] {
        if (CApiSetupFile* pSetup = FindSetup(setup)) {
            pSetup->UnLock();
        }
    });
}

void Dll_Ory_SetupFile_SetFileName(void* setup, const char* path)
{
    QxGuardVoid([&] {
        if (CApiSetupFile* pSetup = FindSetup(setup)) {
            pSetup->SetFileName(path);
        }
    });
}

void Dll_Ory_SetupFile_DeleteAll(void* setup)
{
    QxGuardVoid([&] {
        if (CApiSetupFile* pSetup = FindSetup(setup)) {
            pSetup->DeleteAll();
        }
    });
}

int32_t Dll_Ory_SetupFile_ReloadFile(void* setup)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        // A 0 answer covers three cases: an unknown handle, an exception, and CApiSetupFile's own
        // failure.
        return pSetup != nullptr ? pSetup->ReloadFile() : 0;
    });
}

int32_t Dll_Ory_SetupFile_GetIntVal(void* setup, const char* key, int32_t* value)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        // With an unknown handle, the out pointer is never touched, so *value keeps whatever the
        // client put there.
        return pSetup != nullptr ? pSetup->GetIntVal(key, value) : 0;
    });
}

int32_t Dll_Ory_SetupFile_GetStringVal(void* setup, const char* key, char* buffer, int32_t size)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        return pSetup != nullptr ? pSetup->GetStringVal(key, buffer, size) : 0;
    });
}

int32_t Dll_Ory_SetupFile_GetMany(void* setup, const char* keyPrefix, char* out, int32_t* length)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        // keyPrefix, out and length reach CApiSetupFile unchecked. Only the handle is checked
        // here.
        return pSetup != nullptr ? pSetup->GetMany(keyPrefix, out, length) : 0;
    });
}

int32_t Dll_Ory_SetupFile_GetIntNoLock(void* setup, const char* key, int32_t* value)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        return pSetup != nullptr ? pSetup->GetIntNoLock(key, value) : 0;
    });
}

int32_t Dll_Ory_SetupFile_GetStringNoLock(void* setup, const char* key, char* buffer, int32_t size)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        return pSetup != nullptr ? pSetup->GetStringNoLock(key, buffer, size) : 0;
    });
}

int32_t Dll_Ory_SetupFile_GetRawData(void* setup, char* buffer, int32_t* length)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        return pSetup != nullptr ? pSetup->GetRawData(buffer, length) : 0;
    });
}

int32_t Dll_Ory_SetupFile_SaveRawData(void* setup, const char* text)
{
    return QxGuard(0, [&] {
        CApiSetupFile* pSetup = FindSetup(setup);
        // The text pointer is handed on as given; no null check happens at this layer.
        return pSetup != nullptr ? pSetup->SaveRawData(text) : 0;
    });
}
