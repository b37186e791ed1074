// The Windows edition's services seen from formulas (see register_windows.h).
#include "core/register_windows.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/core_state.h"
#include "core/error_handler.h"
#include "core/interaction.h"
#include "core/mail_message.h"
#include "core/ole_script.h"
#include "core/paths.h"
#include "core/shutdown.h"
#include "core/windows_console.h"
#include "platform/automation/automation.h"
#include "platform/formula/object_sends.h"
#include "platform/formula/registry.h"
#include "platform/net/smtp.h"
#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv {
namespace {

struct WindowsServicesRun {
  bool on = false;
};

std::string text(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

std::string mailDate(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char b[64];
  std::snprintf(b, sizeof b, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday % 7],
                tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return b;
}

// H_CREATEOBJECT(cProgId, @oObject): the object, where the system has an
// automation layer and the edition its services; refused elsewhere.
Value createObject(Runtime& rt, Args& a) {
  a.setRef(1, Value());
  if (!windowsServicesOn(rt) || !automation::available())
    return Value::logical(refuseWindowsOnly(rt));
  Value object;
  if (!a[0].isText() || !automation::create(trimBlanks(a[0].str()), &object).ok())
    return Value::logical(false);
  a.setRef(1, object);
  return Value::logical(true);
}
// Messages to automation objects: a method call or a property read through
// the object's dispatch interface by name (a name without parentheses may
// be either), a property set.
class AutomationSends final : public ObjectSends {
 public:
  bool send(const Value& object, SendKind kind, const std::string& name,
            const std::vector<Value>& args, const Value* assigned, Value* result,
            std::string* why) override {
    const Status st = kind == SendKind::Put ? automation::put(object, name, args, *assigned)
                                            : automation::call(object, name, args, result);
    if (st.ok()) return true;
    const automation::AutomationError& e = automation::lastError();
    *why = e.text;
    if (code_ == 0) {
      code_ = e.code;
      text_ = e.text;
    }
    return false;
  }
  // A refused message first, else a failure of the layer outside messages
  // (an object not created).
  long failureCode() const override { return code_ ? code_ : automation::lastError().code; }
  std::string failureText() const override { return code_ ? text_ : automation::lastError().text; }
  void clearFailure() override {
    code_ = 0;
    text_.clear();
    automation::clearLastError();
  }

 private:
  long code_ = 0;
  std::string text_;
};

// H_OLEEXEC(cScript, [cMode]): each statement (ole_script.h) evaluated in
// turn. Mode "try": an error stops the script with its text shown. Any
// other mode: a refused message gives NIL and the statement goes on; a
// failure the object layer recorded during the statement stops the script
// with the layer's text shown.
Value oleExec(Runtime& rt, Args& a) {
  ObjectSends* layer = objectSends(rt);
  if (!windowsServicesOn(rt) || !layer) return Value::logical(refuseWindowsOnly(rt));
  if (!a[0].isText()) h_End(rt, 1, "OleExec() -nu s-a transmis o secventa de comenzi valide !");
  const bool tryMode = a[1].isText() && equalsNoCase(trimBlanks(a[1].str()), "try");
  const std::vector<std::string> statements = oleStatements(a[0].str());
  QuietSends quiet(rt, !tryMode);
  for (const std::string& statement : statements) {
    layer->clearFailure();
    if (tryMode) {
      Runtime::Outcome out = rt.protect([&] { return rt.eval(statement, Reach::Script); });
      if (out.ok) continue;
      if (out.error)
        showCoreMessage(
            rt, layer->failureCode() != 0 ? layer->failureText() : unexpectedErrorText(*out.error));
      return Value::logical(false);
    }
    rt.eval(statement, Reach::Script);
    if (layer->failureCode() != 0) {
      showCoreMessage(rt, layer->failureText());
      return Value::logical(false);
    }
  }
  return Value::logical(true);
}

Value sendMail(Runtime& rt, Args& a) {
  if (!windowsServicesOn(rt)) return Value::logical(refuseWindowsOnly(rt));
  MailRequest m{text(a[0]), text(a[1]), text(a[2]), text(a[3]), text(a[4]),
                text(a[5]), text(a[6]), text(a[7]), text(a[8]), text(a[9])};
  return Value::logical(h_TrimiterEmail(rt, m));
}

}  // namespace

void setWindowsServices(Runtime& rt, bool on) {
  rt.ext<WindowsServicesRun>().on = on;
  setObjectSends(rt, on && automation::available() ? std::make_shared<AutomationSends>() : nullptr);
}

bool windowsServicesOn(Runtime& rt) {
  const WindowsServicesRun* r = rt.findExt<WindowsServicesRun>();
  return r && r->on;
}

bool h_TrimiterEmail(Runtime& rt, const MailRequest& r) {
  const std::string server = trimBlanks(r.server);
  if (!net::validMailServer(server)) return false;
  Env& env = runEnv(rt);
  MailParts parts{r.from, r.to, r.cc, r.bcc, r.subject, r.body, false, {}, {}};
  const std::string file = trimBlanks(r.attachment);
  if (!file.empty()) {
    if (!readWholeFile(env, file, &parts.attachment).ok()) return false;
    parts.attached = true;
    parts.attachmentName = h_FileName(file);
  }
  const std::int64_t now = env.nowSeconds();
  const std::string seed =
      "=_qVELTO_" + std::to_string(now) + "_" + std::to_string(env.processId());
  std::string why;
  const std::optional<ComposedMail> m = composeMail(parts, mailDate(now), seed, &why);
  if (!m) return false;
  const net::MailServer s{server, r.user, r.password};
  return net::sendMail(s, m->from, m->recipients, m->message).ok();
}

void registerWindowsFunctions(Registry& reg) {
  reg.add("H_CREATEOBJECT", &createObject, 0, 2);
  reg.add("H_OLEEXEC", &oleExec, 0, 2);
  reg.add("H_TRIMITEREMAIL", &sendMail, 0, 10);
  registerConsoleFunctions(reg);
}

}  // namespace qv
