// The support-code service, for a deployment or a local stand-in:
//   support_server serve --config FILE
//   support_server add-code --config FILE CODE KIND AMOUNT [--uses N]
//   support_server remove-code --config FILE CODE
//   support_server list-codes --config FILE
// The configuration is JSON: {"address", "port", "certificate", "privateKey", "database"}.

#include <csignal>
#include <charconv>
#include <iostream>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "services/supportcode/support_code_server.h"

namespace {

// Runs the support-code server until a signal asks it to stop, or edits and lists the codes
// straight in the configured database with no server started. main sorts the arguments into
// options and positional words, loads the configuration, then picks a branch by the command and
// its count of positional words; a mismatch falls through to Usage. The exit status is 0 for
// success, 1 for a failed operation and 2 for bad usage. The signal handler does no more than set
// this flag, as little else is allowed there, and the serve loop polls it every 100 ms.
volatile std::sig_atomic_t stopRequested = 0;

void StopOnSignal(int) { stopRequested = 1; }

int Usage() {
    std::cerr << "usage: support_server serve --config FILE\n"
                 "       support_server add-code --config FILE CODE KIND AMOUNT [--uses N]\n"
                 "       support_server remove-code --config FILE CODE\n"
                 "       support_server list-codes --config FILE\n"
                 "KIND is CASH, XP or SAVE; --uses limits how many devices may redeem the code (0: any).\n";
    return 2;
}

// True only if the whole text is one number that fits: "12x" leaves end short of the last
// character, and an overflow sets ec. A minus sign is accepted, a plus sign or a leading space is
// not. On false, out may still have changed, as "12x" stores 12.
bool ParseInt(std::string_view text, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    std::string command = args[0];
    std::string configFile;
    long long uses = 0;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option with no value after it counts as a positional word, so "list-codes --config F
        // --uses" has one word too many and ends in Usage.
        if (args[i] == "--config" && i + 1 < args.size()) {
            configFile = args[++i];
        } else if (args[i] == "--uses" && i + 1 < args.size()) {
            // The upper bound fits a 32-bit int, so the int(uses) cast in add-code loses nothing.
            if (!ParseInt(args[++i], uses) || uses < 0 || uses > 1000000000) return Usage();
        } else {
            rest.push_back(args[i]);
        }
    }
    if (configFile.empty()) return Usage();
    std::string error;
    auto config = services::LoadSupportCodeServerConfig(configFile, &error);
    if (!config) {
        std::cerr << "support_server: " << error << "\n";
        return 1;
    }
    try {
        if (command == "serve" && rest.empty()) {
            services::SupportCodeServer server(*config);
            // The handlers are in place before Start, so a signal during start-up ends the wait
            // loop at its first test and Stop still runs.
            std::signal(SIGINT, StopOnSignal);
            std::signal(SIGTERM, StopOnSignal);
            std::cout << "support_server: listening on " << config->address << ":" << server.port() << std::endl;
            server.Start();
            while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            server.Stop();
            return 0;
        }
        services::SupportCodeStore store(config->database);
        if (command == "add-code" && rest.size() == 3) {
            long long amount = 0;
            if (!ParseInt(rest[2], amount) || amount < INT32_MIN || amount > INT32_MAX) return Usage();
            store.AddCode({rest[0], rest[1], amount, int(uses)});
            std::cout << "added " << rest[0] << "\n";
            return 0;
        }
        if (command == "remove-code" && rest.size() == 1) {
            if (!store.RemoveCode(rest[0])) {
                std::cerr << "support_server: no code " << rest[0] << "\n";
                return 1;
            }
            return 0;
        }
        if (command == "list-codes" && rest.empty()) {
            // A maxUses of 0 means no limit: three redemptions of such a code print as "uses
            // 3/any".
            for (const auto& c : store.Codes())
                std::cout << c.code << "\t" << c.kind << "\t" << c.amount << "\tuses " << c.uses << "/"
                          << (c.maxUses ? std::to_string(c.maxUses) : std::string("any")) << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "support_server: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
