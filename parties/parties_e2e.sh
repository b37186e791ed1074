#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: a firm added with a fiscal
# code one digit off is offered for correction at the save ("corectati ?"
# answered D takes the form back to the code), corrected and saved; then a
# person added in "Persoane" takes that firm with F1 on "Firma:" and shows
# its short name beside the code.
#   parties/parties_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" parties

qbrani_start P1
check "menu bar" "Contab.│Parti│Tipuri"
qbrani_pad "Persoane"
keys Enter
check "firm browse" "Firme [Cod]"
check "firm menu" "Vizual."
# Adaugare / Creare: the proposed code 0005, a name, the fiscal code with a
# wrong check digit, the locality; Ctrl-W.
keys Right Right Right Enter Enter
check "add form" "ADAUGARE FIRMA"
check "proposed code" "0005"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "TEST SRL"
keys Enter Enter Enter
tmux -L "$sock" send-keys -t "$pane" -l "1590083"
keys Enter Enter Enter Enter
tmux -L "$sock" send-keys -t "$pane" -l "Bucuresti"
keys Enter
check "the locality's country" "Tara: Romania (0040)"
keys C-w
check "correct it ?" "CIF: cifra de control eronata, corectati ? [D,N]:"
keys Enter
keys C-y
tmux -L "$sock" send-keys -t "$pane" -l "1590082"
keys C-w
check "save question" "Salvati ?"
keys Enter
check "the new firm in the browse" "TEST SRL"
keys Escape Escape
check "back in the menu" "Terminare"
# Persoane / Adaugare: number proposed, name, locality, then F1 on "Firma:".
keys Down Enter
check "persons browse" "Persoane"
keys Right Right Enter Enter
check "person form" "ADAUGARE PERSOANA"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "IONESCU ANA"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "Cluj-Napoca"
keys Enter Enter Enter Enter Enter
keys F1
check "firm pick list" "Initiale"
keys End
check "the new firm offered" "TEST SRL"
keys Enter
check "its code typed" "0005"
keys Enter
check "its short name beside" "--> TEST SRL"
keys C-w
check "person saved ?" "Salvati ?"
keys Enter
check "the person in the browse" "IONESCU ANA"
keys Escape Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
