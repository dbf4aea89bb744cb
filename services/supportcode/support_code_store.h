#pragma once
// The support-code service's storage: the codes the support staff hand out and
// every redemption, one per code and device, in SQLite. All values are bound
// as statement parameters, never written into the SQL.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace services {

struct SupportCode {
    std::string code;
    std::string kind;      // "CASH", "XP" or "SAVE"
    std::int64_t amount = 0;
    int maxUses = 0;       // devices that may redeem it; 0: any number
    int uses = 0;
};

enum class RedeemResult { Granted, UnknownCode, UsedUp, AlreadyRedeemed };

class SupportCodeStore {
public:
    // Opens (creating when missing) the database. Throws std::runtime_error naming the file and the cause.
    explicit SupportCodeStore(const std::filesystem::path& database);
    ~SupportCodeStore();
    SupportCodeStore(const SupportCodeStore&) = delete;
    SupportCodeStore& operator=(const SupportCodeStore&) = delete;

    // Adds or replaces a code; replacing keeps its redemptions. Throws on a bad kind or storage failure.
    void AddCode(const SupportCode& code);
    bool RemoveCode(std::string_view code);
    std::vector<SupportCode> Codes() const;

    // One redemption of `code` by `deviceId`, atomically: the grant is `out` when Granted.
    RedeemResult Redeem(std::string_view code, std::string_view deviceId, SupportCode* out);

private:
    void Exec(const char* sql) const;
    sqlite3* db_ = nullptr;
};

}  // namespace services
