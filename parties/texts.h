// The Romanian texts of the parties, kept in one table: the form checks,
// the delete guards and their progress texts, the warnings.
//
// Layer: parties.
#pragma once

namespace qv::parties::text {

// ---- Form checks --------------------------------------------------------------------
inline constexpr char kEmptyCode[] = "Cod vid !";
// EXISTENTA says the code is already there and INEXISTENTA that it was not found, so swapping two
// such constants turns the message into its opposite.
inline constexpr char kFirmExists[] = "Firma EXISTENTA !";
inline constexpr char kNoFirm[] = "Firma INEXISTENTA !";
inline constexpr char kPersonExists[] = "Persoana EXISTENTA !";
// A person is keyed by MARCA, hence a text apart from the general one for an empty code.
inline constexpr char kEmptyMarca[] = "Marca vida !";
inline constexpr char kStoreExists[] = "Gestiune EXISTENTA !";
inline constexpr char kSectionExists[] = "Sectie EXISTENTA !";
inline constexpr char kNoLocality[] = "Localitate INEXISTENTA !";
inline constexpr char kLocalityExists[] = "Localitate EXISTENTA !";
inline constexpr char kNoCountry[] = "Tara INEXISTENTA !";
inline constexpr char kCountryExists[] = "Tara EXISTENTA !";
// Judet takes the masculine ending, unlike Localitate and Tara, so these texts cannot be built
// from one pattern and a noun.
inline constexpr char kNoCounty[] = "Judet INEXISTENT !";
inline constexpr char kCountyExists[] = "Judet EXISTENT !";
inline constexpr char kBadOffset[] = "Decalaj orar eronat !";
inline constexpr char kNoCurrency[] = "Moneda inexistenta!";
inline constexpr char kCustomerType[] = "C-obligatoriu in Tip !";
// D and N stand for the Romanian yes and no, the same letters that kCorrect offers.
inline constexpr char kAnswerDN[] = "Eronat, tastati: D,N !";
// Ends in a colon and a blank because the holder of the code is meant to follow.
inline constexpr char kFiscalTaken[] = "Cod identificare fiscala referit de: ";
inline constexpr char kNoLocalityFilled[] = "Localitatea nu este completata !";
// Starts with a comma because it continues another message and does not stand alone.
inline constexpr char kCorrect[] = ", corectati ? [D,N]:";

// ---- Look-ups -------------------------------------------------------------------------
inline constexpr char kFirmUnknown[] = " - firma inexistenta !";
// Concerns the whole localities file, whereas kNoLocality speaks of a single locality.
inline constexpr char kNoLocalities[] = "Fisierul Localitati nu poate fi accesat !";

// ---- Delete guards: progress texts (the spelling "Recepti" is the system's own) -------
inline constexpr char kInReceipts[] = "Se verifica daca exista in Recepti";
// These texts tell what is being searched and do not refuse anything themselves.
inline constexpr char kInInvoices[] = "Se verifica daca exista in Facturi/Iesiri";
inline constexpr char kInPersons[] = "Se verifica daca exista in Persoane";
inline constexpr char kInDocuments[] = "Se verifica daca exista in Documente";
inline constexpr char kInRegister[] = "Se verifica daca exista in Registrul de I/E";
inline constexpr char kInCash[] = "Se verifica daca exista in Incasari/plati";
inline constexpr char kInAccountFns[] = "Se verifica daca exista in Functii de conturi";
inline constexpr char kInOutLots[] = "Se verifica daca exista in Loturi de iesire";
inline constexpr char kInLots[] = "Se verifica daca exista in Loturi de intrare/stoc";
// Firms, counties, persons and addresses are the places that can name a locality.
inline constexpr char kInFirms[] = "Se verifica daca exista in Firme";
inline constexpr char kInCounties[] = "Se verifica daca exista in Judete";
inline constexpr char kInAddresses[] = "Se verifica daca exista in Adrese/telefoane";
// Belongs to the counties and countries, which localities name.
inline constexpr char kInLocalities[] = "Se verifica daca exista in Localitati";

// The end of every guard's refusal.
inline constexpr char kAbandoned[] = ". STERGERE ABANDONATA !";

// ---- Screens ------------------------------------------------------------------------
inline constexpr char kObsQuestion[] = "Modificati ?";

}  // namespace qv::parties::text
