/*
 * Holds the one session record behind a mutex: Company and SetCompany read and swap the pointer
 * under the lock, and each accessor takes its own copy first, so a record replaced meanwhile stays
 * alive until it returns.
 */
#include "Korvane/Session.h"

#include <mutex>

namespace Korvane {
namespace {

std::mutex sessionLock;
std::shared_ptr<TCompany> current;

}  // namespace

std::shared_ptr<TCompany> Company() {
  std::lock_guard guard(sessionLock);
  return current;
}

void SetCompany(std::shared_ptr<TCompany> company) {
  std::lock_guard guard(sessionLock);
  current = std::move(company);
}

std::string SessionToken() {
  const std::shared_ptr<TCompany> company = Company();
  return company ? company->token : std::string();
}

std::string RegisterContactNumber() {
  const std::shared_ptr<TCompany> company = Company();
  return company ? company->register_contact_number : std::string();
}

bool MembershipValid() {
  const std::shared_ptr<TCompany> company = Company();
  return company && company->membership_valid;
}

}  // namespace Korvane
