/*
 * Binds an httplib server in one pass: the socket-options callback runs inside the bind call and
 * stores the descriptor in a local, which the failure check and the second listen then rely on.
 */
#include "services/http/http_listen.h"

#include <sys/socket.h>

#include <httplib.h>

namespace services {

int BindServer(httplib::Server& server, const std::string& address, int port) {
    int listening = -1;
    server.set_socket_options([&listening](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    const int bound = port == 0 ? server.bind_to_any_port(address) : (server.bind_to_port(address, port) ? port : -1);
    if (bound <= 0 || listening < 0) return -1;
    if (::listen(listening, SOMAXCONN) != 0) return -1;
    return bound;
}

}  // namespace services
