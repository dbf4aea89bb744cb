// 200 players at once against the account service on loopback: each logs in,
// writes user data and uploads a 100 KB save through the file calls. Reports
// requests per second, the 99th-percentile latency and the errors (expected 0),
// on SQLite and on PostgreSQL (the database ACCOUNT_TEST_POSTGRESQL names, e.g.
// `tools/postgres-cluster run build/bench/services/account/bench_account_server`).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "services/account/account_client.h"
#include "services/account/account_server.h"
#include "services/http/http_client.h"
#include "tests/support/postgres_schema.h"

namespace {

using nlohmann::json;

// Each player has a thread of its own and makes five requests in order: log in, update user data,
// initiate the upload, PUT the save, finalize. With 200 players and no failures that is 1000
// requests.
void TwoHundredPlayersSaveAtOnce(benchmark::State& state, bool postgres) {
    const int players = int(state.range(0));
    if (postgres && testing_support::PostgresSchema::ServerConnection().empty()) {
        state.SkipWithError("no PostgreSQL database named: set ACCOUNT_TEST_POSTGRESQL");
        return;
    }
    // The process id keeps two runs on one machine out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("account_bench_" + std::to_string(::getpid()));
    for (auto _ : state) {
        // Each pass starts from an empty folder, so accounts and saves left by an earlier pass
        // cannot change the work.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        services::account::AccountServerConfig c;
        c.database = folder / "accounts.db";
        // Declared before the server so that it is destroyed after it: the schema must outlive the
        // server that uses its connection.
        std::optional<testing_support::PostgresSchema> schema;
        if (postgres) {
            schema.emplace();
            c.postgresql = schema->connection();
        }
        services::account::AccountServer server(c);
        server.Start();
        const std::string save(100 * 1024, 'S');
        std::atomic<int> errors{0};
        std::mutex latencyMutex;
        std::vector<double> latencies;
        // The lock is taken only after the time is measured, so waiting for other players' threads
        // to record theirs does not count as latency.
        auto timed = [&](const services::HttpRequest& r) {
            auto start = std::chrono::steady_clock::now();
            services::HttpResponse res = services::HttpClient::Perform(r, {});
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::lock_guard lock(latencyMutex);
            latencies.push_back(ms);
            return res;
        };
        auto post = [&](const std::string& op, json body) {
            services::HttpRequest r;
            r.method = "POST";
            r.url = server.url() + op;
            r.body = body.dump();
            r.contentType = "application/json";
            services::account::AccountResult result = services::account::ReadAccountReply(timed(r));
            // The counter goes up for each failed reply, but only the first three are printed, so
            // a broken server does not flood stderr.
            if (!result.ok && errors++ < 3) std::fprintf(stderr, "%s: %s\n", op.c_str(), result.ErrorReport().c_str());
            return result;
        };
        auto begin = std::chrono::steady_clock::now();
        std::vector<std::jthread> threads;
        for (int p = 0; p < players; ++p) {
            // The player number is copied because the loop changes it while the threads run; the
            // rest is captured by reference and must live until the threads are joined.
            threads.emplace_back([&, p] {
                auto login = post("/Client/LoginWithCustomID",
                                  {{"CustomId", "bench-device-" + std::to_string(p)}, {"CreateAccount", true}});
                if (!login.ok) return;
                const std::string ticket = login.data["SessionTicket"];
                post("/Client/UpdateUserData", {{"SessionTicket", ticket}, {"Data", {{"DriverXP", "250000"}}}});
                auto init = post("/File/InitiateFileUploads", {{"SessionTicket", ticket}, {"FileNames", {"250000.save"}}});
                if (!init.ok) return;
                services::HttpRequest put;
                put.method = "PUT";
                put.url = init.data["UploadDetails"][0]["UploadUrl"];
                put.body = save;
                // The PUT does not go through post, which sends JSON and reads an account reply,
                // so its failure is counted here.
                if (!timed(put).succeeded()) ++errors;
                post("/File/FinalizeFileUploads", {{"SessionTicket", ticket}, {"FileNames", {"250000.save"}}});
            });
        }
        // Destroying a jthread joins it, so this waits for every player. After it the latencies
        // can be read without the lock.
        threads.clear();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::sort(latencies.begin(), latencies.end());
        state.counters["errors"] = errors.load();
        state.counters["requests_per_s"] = double(latencies.size()) / seconds;
        // The index is rounded down: of 1000 sorted latencies, 999 * 0.99 = 989.01 picks index
        // 989, the 990th smallest.
        state.counters["p99_ms"] = latencies.empty() ? 0 : latencies[std::size_t(double(latencies.size() - 1) * 0.99)];
        server.Stop();
    }
    std::filesystem::remove_all(folder);
}
void BM_TwoHundredPlayersSaveAtOnceSqlite(benchmark::State& state) { TwoHundredPlayersSaveAtOnce(state, false); }
void BM_TwoHundredPlayersSaveAtOncePostgres(benchmark::State& state) { TwoHundredPlayersSaveAtOnce(state, true); }
// One iteration is a whole crowd of players. Real time is used because the work happens on other
// threads, which the main thread's CPU time would not show.
BENCHMARK(BM_TwoHundredPlayersSaveAtOnceSqlite)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoHundredPlayersSaveAtOncePostgres)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
