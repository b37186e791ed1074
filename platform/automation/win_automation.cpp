// Automation objects through COM's IDispatch (see automation.h): created by
// programmatic identifier, called late bound by name.
#include <windows.h>

#include <oleauto.h>

#include <memory>

#include "platform/automation/automation.h"
#include "platform/value/cp852_table.h"
#include "platform/value/date.h"

namespace qv::automation {
namespace {

// Turns values of the formula language into COM VARIANTs and back, and makes late-bound calls on
// objects that a Value holds. create looks up the class and wraps the new IDispatch in a Dispatch;
// call, get and put then differ only in the flags and the assigned value they hand to invoke.
// invoke resolves the name to a DISPID, converts the arguments, makes the call and converts the
// answer. Failures go through failed, which fills the thread's g_last, and successes through
// succeeded, which empties it, so the last error belongs to the latest operation on the same
// thread.
thread_local AutomationError g_last;

// COM is started once per thread that uses it, in the single-threaded
// apartment the desktop programs expect.
bool comReady() {
  // The initializer runs once per thread and its outcome is kept, so a thread that failed to start
  // COM goes on answering false. A thread already in another apartment model counts as failed too,
  // since CoInitializeEx then returns an error.
  thread_local bool ready = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  return ready;
}

std::wstring wide(const std::string& cp852Text) {
  std::wstring out;
  for (char c : cp852Text) {
    // char may be signed; without the cast, bytes from 128 up would give a negative index into the
    // table.
    auto b = static_cast<unsigned char>(c);
    out += b < 128 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(cp852::kUpperHalf[b - 128]);
  }
  return out;
}

// Goes back from UTF-16 to single bytes. ASCII passes straight through, other characters are
// searched for in the upper half of the table, and what the table lacks becomes '?'. The length is
// explicit, so embedded zero characters survive.
std::string narrow(const wchar_t* text, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    wchar_t w = text[i];
    if (w < 128) {
      out += static_cast<char>(w);
      continue;
    }
    char byte = '?';
    for (std::size_t b = 0; b < cp852::kUpperHalf.size(); ++b)
      if (cp852::kUpperHalf[b] == static_cast<char32_t>(w)) byte = static_cast<char>(b + 128);
    out += byte;
  }
  return out;
}

// Records the error and builds the Status from it. The text is the object's own description if it
// gave one, otherwise the system's message for the HRESULT, otherwise the code itself as a number.
Status failed(HRESULT hr, const std::string& what, const EXCEPINFO* info = nullptr) {
  g_last.code = static_cast<long>(hr);
  g_last.text.clear();
  if (info && info->bstrDescription)
    g_last.text = narrow(info->bstrDescription, ::SysStringLen(info->bstrDescription));
  if (g_last.text.empty()) {
    wchar_t* msg = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
    if (msg) {
      g_last.text = narrow(msg, wcslen(msg));
      ::LocalFree(msg);
    }
    // System messages end in a line break, which would split the one-line status text.
    while (!g_last.text.empty() && (g_last.text.back() == '\n' || g_last.text.back() == '\r'))
      g_last.text.pop_back();
  }
  if (g_last.text.empty()) g_last.text = "0x" + std::to_string(static_cast<unsigned long>(hr));
  return Status(StatusCode::IoError, what + ": " + g_last.text);
}

Status succeeded() {
  g_last = AutomationError{};
  return Status::Ok();
}

// An automation object held by a Value.
class Dispatch final : public ObjectData {
 public:
  // Takes over one reference without adding its own, and the destructor gives it back. A caller
  // that only borrows the pointer must AddRef first, as fromVariant does.
  explicit Dispatch(IDispatch* d) : d_(d) {}
  ~Dispatch() override {
    if (d_) d_->Release();
  }
  std::string_view className() const override { return "OLEOBJECT"; }
  IDispatch* get() const { return d_; }

 private:
  IDispatch* d_;
};

// Answers a borrowed pointer that lives only as long as the Value's object; null for other values
// and for objects of another class.
IDispatch* dispatchOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  auto* d = dynamic_cast<Dispatch*>(v.objectRef().get());
  return d ? d->get() : nullptr;
}

// Automation dates count days from 30 December 1899, which is day 0; 1 January 1900 is therefore
// 2.0. The result has no fraction, meaning midnight.
double oleDate(Date d) {
  static const std::int32_t base = Date::fromYmd(1899, 12, 30).day;
  return static_cast<double>(d.day - base);
}

// A VARIANT that clears itself.
struct Var {
  VARIANT v;
  Var() { ::VariantInit(&v); }
  ~Var() { ::VariantClear(&v); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// Fills a VARIANT that the caller must clear. Values without a case here, such as the empty date
// or an array, stay VT_EMPTY.
void toVariant(const Value& in, VARIANT* out) {
  ::VariantInit(out);
  if (in.isText()) {
    out->vt = VT_BSTR;
    std::wstring w = wide(in.str());
    out->bstrVal = ::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  } else if (in.isNum()) {
    out->vt = VT_R8;
    out->dblVal = in.num();
  } else if (in.isLogical()) {
    out->vt = VT_BOOL;
    out->boolVal = in.logical() ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (in.isDate() && !in.date().empty()) {
    out->vt = VT_DATE;
    out->date = oleDate(in.date());
  } else if (IDispatch* d = dispatchOf(in)) {
    out->vt = VT_DISPATCH;
    out->pdispVal = d;
    // VariantClear releases the object later, so the VARIANT needs a reference of its own.
    d->AddRef();
  }
}

// Copies the content out and leaves the VARIANT for its owner to clear. Types without a case of
// their own, such as integers and currency, are converted to a double; what cannot be converted
// gives an empty Value.
Value fromVariant(VARIANT& in) {
  Var plain;
  switch (in.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return Value();
    case VT_BSTR:
      return Value::chr(narrow(in.bstrVal, ::SysStringLen(in.bstrVal)));
    case VT_BOOL:
      return Value::logical(in.boolVal != VARIANT_FALSE);
    case VT_DATE: {
      static const std::int32_t base = Date::fromYmd(1899, 12, 30).day;
      // The cast drops the time of day: 2.75 becomes day 2, which is 1 January 1900.
      return Value::date(Date{base + static_cast<std::int32_t>(in.date)});
    }
    case VT_DISPATCH:
      if (!in.pdispVal) return Value();
      // The new Dispatch takes over a reference, while the VARIANT still releases its own when
      // cleared.
      in.pdispVal->AddRef();
      return Value::object(std::make_shared<Dispatch>(in.pdispVal));
    default:
      if (SUCCEEDED(::VariantChangeType(&plain.v, &in, 0, VT_R8)))
        return Value::num(plain.v.dblVal);
      return Value();
  }
}

// The one path for methods and properties. assigned is set only for a property put, which asks for
// no return value; result may be null and is emptied first, so a failed call leaves no old value
// in it.
Status invoke(const Value& object, const std::string& name, WORD kind,
              const std::vector<Value>& args, const Value* assigned, Value* result) {
  if (result) *result = Value();
  IDispatch* d = dispatchOf(object);
  if (!d) return failed(E_POINTER, name + ": not an automation object");
  std::wstring wname = wide(name);
  LPOLESTR names[] = {wname.data()};
  DISPID id = 0;
  HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return failed(hr, name);
  // Arguments go in reverse order; an assigned value comes first, named.
  std::size_t n = args.size() + (assigned ? 1 : 0);
  // Plain VARIANTs have no destructor, so the first n are initialized by toVariant and cleared by
  // hand after the call.
  std::unique_ptr<VARIANT[]> vars(new VARIANT[n ? n : 1]);
  std::size_t at = 0;
  if (assigned) toVariant(*assigned, &vars[at++]);
  for (auto it = args.rbegin(); it != args.rend(); ++it) toVariant(*it, &vars[at++]);
  // A property put must name its value argument with this special id. With arguments a, b and
  // value v the array is v, b, a, and the single named argument is the first entry.
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{vars.get(), assigned ? &putId : nullptr, static_cast<UINT>(n),
                    assigned ? 1u : 0u};
  Var out;
  // Zeroed so that the strings below are freed only if the call set them; the caller of Invoke
  // owns them.
  EXCEPINFO info{};
  hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, assigned ? nullptr : &out.v,
                 &info, nullptr);
  for (std::size_t i = 0; i < n; ++i) ::VariantClear(&vars[i]);
  // Must come before the strings are freed, because failed reads the description.
  Status st = FAILED(hr) ? failed(hr, name, &info) : succeeded();
  if (info.bstrSource) ::SysFreeString(info.bstrSource);
  if (info.bstrDescription) ::SysFreeString(info.bstrDescription);
  if (info.bstrHelpFile) ::SysFreeString(info.bstrHelpFile);
  if (st.ok() && result) *result = fromVariant(out.v);
  return st;
}

}  // namespace

bool available() {
  return comReady();
}

Status create(const std::string& progId, Value* object) {
  *object = Value();
  // COM has to be running on this thread before the class lookup and creation below.
  if (!comReady()) return failed(CO_E_NOTINITIALIZED, progId);
  std::wstring w = wide(progId);
  CLSID clsid;
  HRESULT hr = ::CLSIDFromProgID(w.c_str(), &clsid);
  if (FAILED(hr)) return failed(hr, progId);
  IDispatch* d = nullptr;
  hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&d));
  // A success code with a null pointer is still reported as a failure, so a Dispatch made here
  // holds a real object.
  if (FAILED(hr) || !d) return failed(FAILED(hr) ? hr : E_NOINTERFACE, progId);
  *object = Value::object(std::make_shared<Dispatch>(d));
  return succeeded();
}

const AutomationError& lastError() {
  return g_last;
}

void clearLastError() {
  g_last = AutomationError{};
}

Status call(const Value& object, const std::string& name, const std::vector<Value>& args,
            Value* result) {
  // Both flags are passed because a late-bound caller cannot tell whether the name is a method or
  // a property with arguments.
  return invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, nullptr, result);
}

Status get(const Value& object, const std::string& name, const std::vector<Value>& args,
           Value* result) {
  return invoke(object, name, DISPATCH_PROPERTYGET, args, nullptr, result);
}

Status put(const Value& object, const std::string& name, const std::vector<Value>& args,
           const Value& value) {
  return invoke(object, name, DISPATCH_PROPERTYPUT, args, &value, nullptr);
}

bool isAutomationObject(const Value& v) {
  return dispatchOf(v) != nullptr;
}

}  // namespace qv::automation
