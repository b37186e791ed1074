// The Windows edition's services seen from formulas and scripts: the
// automation operations (H_CREATEOBJECT, H_OLEEXEC), the e-mail
// (H_TRIMITEREMAIL) and the console operations (SETCONSOLETITLE,
// DELCLOSEMENU, H_READCONSOLESIZE, GETCONSOLEFONT, SETCONSOLEFONT).
//
// Layer: core, over platform/net for the mail, platform/automation for the
// objects and windows_console.h for the console.
//
// The services belong to one edition: they are off until the edition
// switches them on (setWindowsServices). Off (editions I, U and O) the
// automation and the e-mail show "Pentru aceasta operatie utilizati
// versiunea Windows a programului !" and answer false. On, the e-mail is
// sent (mail_message.h, platform/net/smtp.h) and the "XLS" export writes a
// workbook; where the system has an automation layer (Windows) it becomes
// the run's object layer (platform/formula/object_sends.h): H_CREATEOBJECT
// creates objects and formulas send them messages; elsewhere both
// automation operations still refuse. The console operations act on a
// Windows console and do nothing elsewhere, in either state.
//
// H_OLEEXEC(cScript, [cMode]): runs the statements of the script
// (ole_script.h) as formulas, in order; true when every one ran. Needs the
// services and an object layer (refused as above without). A script that is
// no text ends the run (exit level 1). Mode "try" (any case): an error in a
// statement shows its text (the object layer's, when it recorded one) and
// answers false. Otherwise a message the object refuses yields NIL and the
// statement goes on; a failure the object layer recorded during the
// statement (the first one, even if later messages succeeded) then shows
// the layer's text and answers false; other errors take the usual route.
//
// H_TRIMITEREMAIL(cUser, cPassword, cServer, cFrom, cTo, cCc, cBcc,
// cAttachment, cSubject, cBody): true only when the server accepted the
// message. False, without a message of its own, for a server name that is
// not valid, a line end in a header value, an address that is not valid, an
// attachment that cannot be read, a refused recipient, a connection that
// fails or is not encrypted off the loopback interface.
//
// Contents: setWindowsServices, windowsServicesOn, MailRequest,
// h_TrimiterEmail, registerWindowsFunctions.
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_TrimiterEmail is H_TRIMITEREMAIL); the registry holds those names as data.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv {

class Registry;

void setWindowsServices(Runtime& rt, bool on);
bool windowsServicesOn(Runtime& rt);

struct MailRequest {
  std::string user, password, server;
  std::string from, to, cc, bcc;
  std::string attachment;  // a file name, "" for none
  std::string subject, body;
};
// Sends the message (services on); false as above.
bool h_TrimiterEmail(Runtime& rt, const MailRequest& request);

void registerWindowsFunctions(Registry& reg);

}  // namespace qv
