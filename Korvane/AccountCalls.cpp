/*
 * Sends the account requests through RunCall and builds the portal sign-in address. Verify fills a
 * parameter list by mode, clears the caller's record and lets ReadVerifyAnswer read the envelope;
 * on success it fills a fresh TCompany from the answer's "result" object. The two-argument Verify
 * then installs that record with SetCompany. RequestCaptcha and RegisterUser both need a current
 * session from Company(), whose token they send. PortalUrl appends the session token to the portal
 * base address.
 */
#include "Korvane/AccountCalls.h"

#include "Korvane/CallLayer.h"
#include "Korvane/Codec.h"
#include "Korvane/DateTime.h"
#include "Korvane/Deployment.h"
#include "Korvane/Failures.h"
#include "Korvane/JsonReader.h"

namespace Korvane {
namespace {

// The last member sets socketErrorIsNetwork, so a socket failure on any of these three calls
// yields "002" and is logged with the request prefix.
const CallSpec kVerify{"/user/verify", HttpMethod::Get, "登录异常 - ", true};
const CallSpec kCaptcha{"/user/captcha", HttpMethod::Get, "获取验证码异常 - ", true};
const CallSpec kRegister{"/user/register", HttpMethod::Post, "注册异常 - ", true};

// An empty deadline counts as no membership. A text that does not parse throws, which RunCall
// catches and turns into a failure result.
bool IsMembershipValid(const std::string& deadline) {
  if (deadline.empty()) return false;
  const auto end = ParseDateTime(deadline);
  if (!end) throw EBadAnswer("'" + deadline + "' is not a valid date and time");
  // The current time is converted to local time before NotLaterThan compares it with the parsed
  // deadline.
  return NotLaterThan(platform::ToLocalTime(Now()), *end);
}

// Fills the record in the order the answer is read; stops at the first member it cannot read.
void FillCompany(TCompany& company, const JsonObject& result, const std::string& login_name,
                 const std::string& password) {
  company.company_name = result.Text("company_name");
  company.account_balance = result.Float("account_balance");
  company.rebate = result.Int32("rebate");
  company.register_contact_number = result.Text("register_contact_number");
  company.token = result.Text("token");
  // The name and password come from the caller, not from the answer; in Access mode both are
  // empty.
  company.login_name = login_name;
  company.password = password;
  company.is_partner = result.Int("is_partner") != 0;
  company.partner_name = result.Text("partner_name");
  company.partner_contact_number = result.Text("partner_contact_number");
  company.partner_address = result.Text("partner_address");
  company.partner_contact_person = result.Text("partner_contact_person");
  company.partner_identification = result.Text("partner_identification");
  company.current_city = result.Text("current_city");
  company.seat_city = result.Text("seat_city");
  company.membership_use_deadline = result.Text("membership_use_deadline");
  // This is set last, from the text stored just above. If the deadline throws, the deadline text
  // is already stored but this flag keeps its default.
  company.membership_valid = IsMembershipValid(company.membership_use_deadline);
}

TMYResult ReadVerifyAnswer(const std::string& body, const std::string& login_name, const std::string& password,
                           std::shared_ptr<TCompany>& record) {
  const JsonObject answer = JsonObject::Parse(body);
  // Passing false means validates messages are not joined into detail for this call.
  TMYResult result = ReadEnvelope(answer, false);
  if (!result.success) return result;
  // This is read before the record is made, so if reading "result" throws, `record` stays null.
  const JsonObject fields = answer.Object("result");
  // The new record is handed back even when a later member cannot be read.
  record = std::make_shared<TCompany>();
  FillCompany(*record, fields, login_name, password);
  return result;
}

}  // namespace

TMYResult Verify(VerifyMode mode, const std::string& login_name, const std::string& password,
                 std::shared_ptr<TCompany>& record) {
  const bool user = mode == VerifyMode::User;
  const ParamList list = user ? ParamList{"verify_for=user", "login_name=" + login_name, "password=" + password}
                              : ParamList{"verify_for=access"};
  const std::string keptName = user ? login_name : std::string();
  const std::string keptPassword = user ? password : std::string();
  // The record is cleared first so that a failed call never leaves the caller's earlier record in
  // place.
  record = nullptr;
  // The lambda captures by reference. This works because RunCall calls the reader before it
  // returns.
  return RunCall(kVerify, list,
                 [&](const std::string& body) { return ReadVerifyAnswer(body, keptName, keptPassword, record); });
}

TMYResult Verify(VerifyMode mode, const std::string& login_name, const std::string& password) {
  std::shared_ptr<TCompany> record;
  const TMYResult result = Verify(mode, login_name, password, record);
  // `record` is also set when FillCompany threw part-way, so a failure result can still install a
  // partly filled session.
  if (record) SetCompany(std::move(record));
  return result;
}

TMYResult RequestCaptcha(const std::string& contact_number) {
  const auto company = Company();
  // With no session, this returns "002" without sending anything.
  if (!company) return FailureResult("002");
  return RunCall(kCaptcha, {"token=" + company->token, "register_contact_number=" + contact_number}, ReadResult);
}

TMYResult RegisterUser(const std::string& username, const std::string& password, const std::string& company,
                       const std::string& contact_number, const std::string& captcha, const std::string& seat) {
  const auto session = Company();
  if (!session) return FailureResult("002");
  return RunCall(kRegister,
                 {"token=" + session->token, "username=" + username, "password=" + password, "company=" + company,
                  "contact_number=" + contact_number, "captcha=" + captcha, "seat=" + seat},
                 ReadResult);
}

std::string PortalUrl(const std::string& url_for, const std::string& plate_number) {
  std::string url = PortalBaseUrl() + "/user/login_by_api?token=" + SessionToken();
  if (!url_for.empty()) {
    url += "&url_for=" + url_for;
    // Only these two url_for values add client_for_windows=1.
    if (url_for == "cars_orbit_view" || url_for == "services_verify") url += "&client_for_windows=1";
  }
  // The plate number is URL-encoded; url_for and the token are appended as they are.
  if (!plate_number.empty()) url += "&plate_number=" + UrlEncode(plate_number);
  return url;
}

}  // namespace Korvane
