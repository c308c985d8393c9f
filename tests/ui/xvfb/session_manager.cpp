// An X session manager of the fewest parts, on libSM and libICE, for the checks of how a client
// ends when the user logs off. It listens on a local ICE socket only and prints the value for
// SESSION_MANAGER; once a client has registered, the line "logout" on stdin asks it to save for
// a shutdown, as the desktop's manager does at logout, and once it has saved, tells it to die.
// Every step goes to stdout, one line each, for the check to read; it ends when the client has
// gone, or when stdin closes.
#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// libICE's transport switch, as GNOME's manager uses it: no TCP port for a local session.
extern "C" int _IceTransNoListen(const char *protocol);

namespace {

SmsConn g_client = nullptr;
IceConn g_connection = nullptr;
bool g_ended = false;

void say(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::putchar('\n');
    std::fflush(stdout);
}

// Any local client may connect: the socket is in the check's own folder.
Bool anyHost(char *)
{
    return True;
}

Status registerClient(SmsConn connection, SmPointer, char *previousId)
{
    std::free(previousId);
    char *id = SmsGenerateClientID(connection);
    const Status status = id ? SmsRegisterClientReply(connection, id) : 0;
    std::free(id);
    say("registered");
    return status;
}

void interactRequest(SmsConn connection, SmPointer, int)
{
    // Granted, as a desktop's manager grants it: the check then sees what the client does.
    say("interact-request");
    SmsInteract(connection);
}

void interactDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    say(cancelShutdown ? "shutdown-cancelled" : "interact-done");
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool)
{
    say("save-request");
}

void saveYourselfPhase2Request(SmsConn connection, SmPointer)
{
    say("phase2-request");
    SmsSaveYourselfPhase2(connection);
}

void saveYourselfDone(SmsConn connection, SmPointer, Bool success)
{
    say("save-done %d", success ? 1 : 0);
    SmsDie(connection);
    say("die");
}

void closeConnection(SmsConn connection, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    say("closed");
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    g_client = nullptr;
    g_connection = nullptr;
    g_ended = true;
}

void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

Status newClient(SmsConn connection, SmPointer, unsigned long *mask, SmsCallbacks *callbacks,
                 char **)
{
    g_client = connection;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// The client's end without a word: its process ended.
void connectionLost()
{
    if (g_client)
        SmsCleanUp(g_client);
    IceSetShutdownNegotiation(g_connection, False);
    IceCloseConnection(g_connection);
    g_client = nullptr;
    g_connection = nullptr;
    say("closed");
    g_ended = true;
}

} // namespace

int main()
{
    char error[256] = {};
    if (!SmsInitialize("tolvanic-checks", "1.0", newClient, nullptr, anyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    _IceTransNoListen("tcp");
    int listenCount = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    char *ids = IceComposeNetworkIdList(listenCount, listeners);
    say("SESSION_MANAGER=%s", ids);
    std::free(ids);

    std::vector<pollfd> fds;
    while (!g_ended) {
        fds.clear();
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (int i = 0; i < listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (g_connection)
            fds.push_back({IceConnectionNumber(g_connection), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue; // a signal: poll again
        if (fds[0].revents) {
            char line[64] = {};
            if (!std::fgets(line, sizeof line, stdin))
                break;
            if (std::strcmp(line, "logout\n") == 0 && g_client) {
                // As a desktop ends the session: a global save for a shutdown, any interaction.
                SmsSaveYourself(g_client, SmSaveGlobal, True, SmInteractStyleAny, False);
                say("save-yourself");
            }
        }
        for (int i = 0; i < listenCount; ++i) {
            if (!fds[1 + i].revents)
                continue;
            IceAcceptStatus status = IceAcceptSuccess;
            IceConn accepted = IceAcceptConnection(listeners[i], &status);
            if (!accepted)
                continue;
            if (g_connection) { // one client at a time
                IceCloseConnection(accepted);
                continue;
            }
            g_connection = accepted;
        }
        if (g_connection && fds.size() > 1 + size_t(listenCount) && fds.back().revents) {
            if (IceProcessMessages(g_connection, nullptr, nullptr) == IceProcessMessagesIOError)
                connectionLost();
        }
    }
    IceFreeListenObjs(listenCount, listeners);
    return 0;
}
