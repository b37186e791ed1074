// The Romanian texts of the entity template, kept in one table.
//
// Layer: entity/record.
#pragma once

namespace qv::entity::text {

inline constexpr char kEditStale[] = "Modificari de alt utilizator. MODIFICARE ABANDONATA !";
inline constexpr char kAddStale[] = "Modificari de alt utilizator. ADAUGARE ABANDONATA !";
// The capital U is the system's own spelling of this one message.
inline constexpr char kDeleteStale[] = "Modificari de alt Utilizator. STERGERE ABANDONATA !";
inline constexpr char kSaveQuestion[] = "Salvati ? [D/N] : ";
inline constexpr char kDeleteQuestion[] = "Stergeti ? [D/N] : ";
inline constexpr char kView[] = "VIZUALIZARE ";
inline constexpr char kEdit[] = "MODIFICARE ";
inline constexpr char kAdd[] = "ADAUGARE ";
inline constexpr char kDelete[] = "STERGERE ";
inline constexpr char kWriteFailed[] = "Eroare la scriere. MODIFICARE ABANDONATA !";

}  // namespace qv::entity::text
