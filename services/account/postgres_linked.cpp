// Linked into a program, the PostgreSQL back end is there from its start.

#include "services/account/internal/postgres_back_end.h"

namespace services::account::internal {
namespace {

[[maybe_unused]] const bool registered = (RegisterLinkedPostgres(ConnectPostgres), true);

}  // namespace
}  // namespace services::account::internal
