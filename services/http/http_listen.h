#pragma once
// Binding a stand-in server's listening socket with a listen queue that holds
// a crowd of players connecting at once.

#include <string>

namespace httplib {
class Server;
}

namespace services {

// Binds `server` to address:port (port 0: any free port) and returns the port,
// or -1 when the address cannot be bound. The system's httplib is a compiled
// library that listens with a queue of 5: a burst of connections overflows it,
// the kernel falls back to SYN cookies and resets what it cannot restore. The
// socket is caught as it is made and listened on again with the system's
// largest queue. Only SO_REUSEADDR is set: httplib's default SO_REUSEPORT
// would let a second server on the same port silently share its clients.
int BindServer(httplib::Server& server, const std::string& address, int port);

}  // namespace services
