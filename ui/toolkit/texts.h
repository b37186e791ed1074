// The toolkit's own Romanian texts, in one table.
//
// Layer: ui. Key help lines are the key name padded to 11 columns, "- ", then
// the meaning.
#pragma once

namespace qv::ui::text {

// Misuse of the window life cycle (exit level 2).
inline constexpr char kAlreadyCreated[] = "Fereastra este deja creata !";
inline constexpr char kCannotActivate[] = "Fereastra nu poate fi activata !";
inline constexpr char kAlreadyActive[] = "Exista deja o fereastra activa !";
inline constexpr char kCannotDestroy[] = "Fereastra nu poate fi distrusa !";
inline constexpr char kNoActive[] = "Nu exista fereastra activa !";
inline constexpr char kBadSequence[] = "Secventa h_BegWindow, h_EndWindow eronata !";
inline constexpr char kDesktop[] = "Fereastra de tip ECRAN nu poate fi activata !";
inline constexpr char kNotMessage[] = "Nu este fereastra de tip: MESSAGE !";
// Exit level 1.
inline constexpr char kNoPalettes[] = "Fisierul Palete de culori absent/eronat !";
inline constexpr char kBadBatch[] = "h_MesBat() -mesaj fara \"*\" in fata !";

inline constexpr char kLocalColours[] = "Culori locale";
inline constexpr char kGeneralColours[] = "Culori generale";
inline constexpr char kWait[] = "Asteptati !";

// Key help.
inline constexpr char kEscAbandon[] = "Esc        - Abandonare";
inline constexpr char kShiftF1Help[] = "Shift F1   - Ajutor documentatie si taste";
inline constexpr char kTabNext[] = "Tab        - Salt la fereastra urmatoare";
inline constexpr char kShiftTabPrev[] = "Shift Tab  - Salt la fereastra precedenta";
inline constexpr char kEnterSelect[] = "Enter      - Selectare optiune";
inline constexpr char kEnterBack[] = "Enter      - Revenire";
inline constexpr char kEscBack[] = "Esc        - Revenire";
inline constexpr char kPgDnNext[] = "PgDn       - Pagina urmatoare";
inline constexpr char kPgUpPrev[] = "PgUp       - Pagina precedenta";
inline constexpr char kEnterShowHelp[] = "Enter      - Afisare ferestra ajutor";
inline constexpr char kExitKeysTitle[] = "Taste de iesire";
inline constexpr char kFuncKeysTitle[] = "Taste functionale";
inline constexpr char kHelpTitle[] = "Ajutor";

// Message windows.
inline constexpr char kMessageBottom[] = "Enter,ESC-revenire ...";
inline constexpr char kPagesBottom[] =
    "PgDn,PgUp-pagina urmatoare,precedenta, Enter,ESC-revenire ...";
inline constexpr char kWindowsOnly[] =
    "Pentru aceasta operatie utilizati versiunea Windows a programului !";

}  // namespace qv::ui::text
