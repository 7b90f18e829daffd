/*
 * Builds exception messages, each held as UTF-16 and as UTF-8 for what().
 */
#include "SysUtils.h"

#include <utility>

#include "Rules.h"

// FWhat is converted from FMessage, so FMessage must stay declared before it.
Exception::Exception(String message)
    : FMessage(std::move(message)), FWhat(forms::ToUtf8(FMessage)) {}

EOutOfMemory::EOutOfMemory() : Exception(u"Out of memory") {}

EOSError::EOSError(unsigned errorCode, const String& systemText)
    : Exception(forms::OSErrorMessage(errorCode, systemText)), FErrorCode(errorCode) {}
