#include "SignatureCheck.h"

#include "HelperProcess.h"
#include "WinText.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <string>

#ifndef ORV_UPDATE_PUBLISHER_NAME
#error "ORV_UPDATE_PUBLISHER_NAME names the publisher the installer and the program are signed by"
#endif

namespace orv::upgrade {

namespace {

// The signing certificate of the verified state's first signer, named as
// the publisher; anything missing on the way counts as another publisher.
LONG checkPublisher(HANDLE state)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert)
        return TRUST_E_SUBJECT_NOT_TRUSTED;
    const PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
    const DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (length <= 1)
        return TRUST_E_SUBJECT_NOT_TRUSTED;
    std::wstring name(length, L'\0');
    if (CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length) != length)
        return TRUST_E_SUBJECT_NOT_TRUSTED;
    name.resize(length - 1); // the count includes the terminating zero
    const wchar_t* expected = ORV_UPDATE_PUBLISHER_NAME;
    if (CompareStringOrdinal(name.c_str(), int(name.size()), expected, -1, TRUE) != CSTR_EQUAL)
        return TRUST_E_SUBJECT_NOT_TRUSTED;
    return ERROR_SUCCESS;
}

} // namespace

bool verifySignature(const std::string& path)
{
    const std::wstring wide = widen(path);
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = wide.c_str();
    file.hFile = nullptr;
    file.pgKnownSubject = nullptr;

    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    LONG result = WinVerifyTrust(noWindow, &action, &data);
    if (result == ERROR_SUCCESS)
        result = checkPublisher(data.hWVTStateData);

    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &action, &data);

    SetLastError(DWORD(result));
    return result == ERROR_SUCCESS;
}

// The pinned file cannot be changed while it is held, so its path names the
// bytes that will run.
bool verifySignature(const PinnedFile& file)
{
    if (!file.isValid()) {
        SetLastError(DWORD(TRUST_E_NOSIGNATURE));
        return false;
    }
    return verifySignature(file.path());
}

} // namespace orv::upgrade
