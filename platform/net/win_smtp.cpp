// Sending one e-mail message through the system's message object (CDO, by
// automation; the Windows build). See smtp.h: the same checks before
// anything goes out; the server's certificate is verified by the system.
#include "platform/automation/automation.h"
#include "platform/net/smtp.h"
#include "platform/net/smtp_checks.h"

namespace qv::net {
namespace {

constexpr const char* kField = "http://schemas.microsoft.com/cdo/configuration/";

}  // namespace

Status sendMail(const MailServer& server, const std::string& from,
                const std::vector<std::string>& recipients, const std::string& message) {
  MailTarget target;
  if (Status st = checkMailRequest(server, recipients, &target); !st.ok()) return st;
  const long port = target.port;
  const bool loopback = target.loopback;
  std::string host = server.address;
  if (host.find(']') != std::string::npos)
    host = host.substr(1, host.find(']') - 1);
  else
    host = host.substr(0, host.find(':'));

  Value msg;
  Status st = automation::create("CDO.Message", &msg);
  if (!st.ok()) return Status(StatusCode::AccessDenied, "mail: " + st.detail());
  Value conf, fields;
  auto step = [&](Status s) {
    if (st.ok() && !s.ok()) st = s;
  };
  step(automation::get(msg, "Configuration", {}, &conf));
  if (st.ok()) step(automation::get(conf, "Fields", {}, &fields));
  auto field = [&](const char* name, Value v) {
    if (st.ok()) step(automation::put(fields, "Item", {Value::chr(std::string(kField) + name)}, v));
  };
  field("sendusing", Value::num(2));  // through the network
  field("smtpserver", Value::chr(host));
  field("smtpserverport", Value::num(static_cast<double>(port)));
  // Off the loopback interface only an encrypted, verified connection.
  field("smtpusessl", Value::logical(!loopback));
  field("smtpconnectiontimeout", Value::num(static_cast<double>(server.connectTimeoutMs / 1000)));
  if (!server.user.empty()) {
    field("smtpauthenticate", Value::num(1));
    field("sendusername", Value::chr(server.user));
    field("sendpassword", Value::chr(server.password));
  }
  if (st.ok()) step(automation::call(fields, "Update", {}));
  // The message goes as composed: its headers and body.
  Value stream;
  if (st.ok()) step(automation::call(msg, "GetStream", {}, &stream));
  if (st.ok()) step(automation::call(stream, "WriteText", {Value::chr(message)}));
  if (st.ok()) step(automation::call(stream, "Flush", {}));
  if (st.ok()) step(automation::put(msg, "From", {}, Value::chr(from)));
  // The envelope: the object sends to the message's To and Cc and to its
  // blind copies, which never reach the headers.
  std::string blind;
  for (const std::string& r : blindRecipients(message, recipients))
    blind += (blind.empty() ? "" : ",") + r;
  if (st.ok() && !blind.empty()) step(automation::put(msg, "BCC", {}, Value::chr(blind)));
  if (st.ok()) step(automation::call(msg, "Send", {}));
  // No error text, log or trace carries the password: the object's own
  // description is kept, the fields are not.
  if (!st.ok()) return Status(StatusCode::AccessDenied, "mail: " + automation::lastError().text);
  return Status::Ok();
}

}  // namespace qv::net
