#pragma once

// Public header of the main program's parts.
#include "program/Tonlet/AnswerText.h"
#include "program/Tonlet/CTonletApp.h"
#include "program/Tonlet/CUserSettings.h"
#include "program/Tonlet/Diagnostics.h"
#include "program/Tonlet/FormEncode.h"
#include "program/Tonlet/Globals.h"
#include "program/Tonlet/HttpFetch.h"
#include "program/Tonlet/InstalledSkins.h"
#include "program/Tonlet/ServiceAddress.h"
#include "program/Tonlet/ServiceDescriptor.h"
#include "program/Tonlet/SessionQuery.h"
#include "program/Tonlet/SettingsRecordCodec.h"
#include "program/Tonlet/ShowMessage.h"
#include "program/Tonlet/Texts.h"
#include "program/Tonlet/Url.h"
#include "program/Tonlet/Version.h"
