/*
 * An exception that pairs an ErrorType with a native code and a message. Codes below
 * InternalErrorStart (100) are external: they wrap a lower layer's failure, and that layer's own
 * code travels as the native error. Codes from 100 up are raised by the program itself and carry
 * native code 0. isExternalError tests this split.
 */
#pragma once

#include <exception>
#include <string>

// The error of the HTTP, XML and session code: a type, the lower layer's
// code for external errors, and a message.
class QuenlorException : public std::exception
{
public:
    // Which side of InternalErrorStart a value falls on decides the constructor that may build it,
    // so a new external type must stay below 100 and a new internal one at 100 or above.
    enum ErrorType
    {
        OSError = 2,
        RSyncError = 3,
        SocketError = 4,
        HTTPError = 5,
        CurlError = 6,
        CurlFormError = 7,
        SoapError = 8,
        DatabaseError = 9,
        ResponseExceptionError = 10,
        XMLParserError = 11,
        XMLSchemaError = 12,
        // The boundary value counts as internal, because isExternalError uses a strict less-than.
        InternalErrorStart = 100,
        MalformedXML = 101,
        ResponseElementMissing = 102,
        FactoryError = 103,
        FileSystemError = 104,
        StorageTypeError = 105,
        TaskTypeError = 106,
        IncompleteRequestError = 107,
        NotSupported = 108,
        InvalidPath = 109,
        StorageUnavailable = 110,
        CurlInitFailed = 111,
        ZeroLengthFile = 112,
        MaxPathExceeded = 113,
        MaxFilenameExceeded = 114,
        StorageLimitExceeded = 115,
        FileReadError = 116,
        BandwidthLimitExceeded = 117,
        FileSizeLimitExceeded = 118,
        NoDownloadLink = 119,
        UsbNotMounted = 121,
        NotSubscribed = 122,
        OutOfMemory = 123,
        SQLException = 124,
        EndOfResultSet = 125,
        PathNotOnTarget = 126,
        FileNameMissing = 127,
        ServerFileChanged = 128,
        InvalidUsername = 129,
        EmptyJob = 130,
        InvalidJobId = 131,
        JobCanceled = 132,
        CarrowSaysMUM = 133,
        ResponseParseFailure = 134,
        ShareExists = 135,
        FileSkipped = 136,
        DBDirNotPresent = 137,
        // The codes from 1000 up are internal as well, since they lie above InternalErrorStart.
        AccountNotBound = 1000,
        InvalidCredentials = 1001,
        UnableToConnectToCSDatabase = 1002,
        InvalidOriginatingIP = 1003,
        CantGetRoot = 1004,
        CentralServerCurlInitFailed = 1005,
        CentralServerCurlMalformedUrl = 1006,
        CentralServerCurlUnresolvedProxy = 1007,
        CentralServerCurlUnresolvedHost = 1008,
        CentralServerCurlCouldNotConnect = 1009,
        CentralServerCurlHTTPError = 1010,
        LoginFailed = 1011,
        NotAuthenticated = 1012,
        LoginMandatory = 1013,
        PasswordMandatory = 1014,
        UserIdMandatory = 1015,
        UnsuportedAPIVersion = 1016,
        VersionMandatory = 1017,
        InvalidVersion = 1018,
        LoginUserIdExtUserIdMandatory = 1019,
        LoginAndUserIdAreExclusive = 1020,
        LoginAndExtUserIdAreExclusive = 1021,
        UserIdExtUserIdAreExclusive = 1022,
        ExtServiceNameMandatory = 1023,
        AuthenticationFailure = 1024,
        ApplicationIdMandatory = 1025,
        ApplicationIdUnknown = 1026,
        BadVersionOnCS = 1027
    };

    // Not const, so any code can change this text for every later reader.
    static std::string IncompleteRequestDescription;

    // An internal error (err >= InternalErrorStart); the native code is 0.
    QuenlorException(ErrorType err, const char* szMessage) noexcept;
    // An external error (err < InternalErrorStart) with the lower layer's code.
    QuenlorException(ErrorType err, int nNativeError, const char* szMessage) noexcept;
    // Defaulted in the source file; clone relies on it to copy the type, the code and the message.
    QuenlorException(const QuenlorException& other);
    QuenlorException& operator=(const QuenlorException& other) = default;
    ~QuenlorException() override;

    const char* what() const noexcept override;

    ErrorType GetError() const { return m_Err; }
    // Zero when built by the two-argument constructor; otherwise the lower layer's code, such as
    // errno for OSError.
    int GetNativeError() const { return m_nNativeError; }
    bool isExternalError() const { return m_Err < InternalErrorStart; }

    // A heap copy owned by the caller; works for every type.
    QuenlorException* clone() const;

protected:
    ErrorType m_Err;
    int m_nNativeError;
    // An owned copy, so what() stays valid after the caller's szMessage buffer is gone, as with
    // FileDescriptor's local message string.
    std::string m_strWhat;
};
