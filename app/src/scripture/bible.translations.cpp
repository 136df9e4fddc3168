/*
 * Holds a fixed table of languages with their Bible versions and answers two questions from it:
 * what remains of the table once a server's list is applied, and which language lists a given
 * version code. The table is built once and is the only lasting state; the two query functions
 * read it and return values of their own, so a caller's changes never reach it. servedTranslations
 * filters the table first and then adds the versions it lacks, using languageOfVersion to tell the
 * two kinds apart. Order matters throughout: moving an entry changes which language and version
 * come first in the results.
 */
#include "bible.translations.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// The table is a function-local static: the first call builds it, C++ makes that initialisation
// thread-safe, and later calls return a reference to the same list. It is const and lives until
// static objects are destroyed at exit, so callers can hold the reference without copying the
// list. Building it on demand also lets other static objects call this from their constructors
// without depending on the order in which source files are initialised.
const QList<BibleTranslation> &bibleTranslations()
{
    // Each row holds a language code, the name to show, and the versions as pairs of code and
    // name. English uses ENG and 汉语 uses CN, but every other row repeats the code of its first
    // version, as Español does with LBLA. One text can therefore be both a language code and a
    // version code, so keep the two apart. Version names can repeat: NVI and CST are both Nueva
    // Versión Internacional, and only the code separates them. Give a new version code one place
    // in the table, because languageOfVersion stops at its first match.
    static const QList<BibleTranslation> translations{
        {u"ENG"_s, u"English"_s, {
            {u"ESV"_s, u"English Standard Version"_s},
            {u"NIV"_s, u"New International Version"_s},
            {u"CSB"_s, u"Christian Standard Bible"_s},
            {u"KJV"_s, u"King James Version"_s},
            {u"NRSVUE"_s, u"New Revised Standard Version Updated Edition"_s},
            {u"NASB1995"_s, u"New American Standard Bible 1995"_s},
        }},
        {u"CN"_s, u"汉语"_s, {
            {u"CNVS"_s, u"Chinese New Version"_s},
            {u"CNVT"_s, u"Chinese New Version (Traditional)"_s},
            {u"CUVMPS"_s, u"Chinese Union Version"_s},
            {u"CUVMPT"_s, u"Chinese Union Version (Traditional)"_s},
            {u"RCU17SS"_s, u"Revised Chinese Union Version"_s},
            {u"RCU17TS"_s, u"Revised Chinese Union Version (Traditional)"_s},
        }},
        {u"LBLA"_s, u"Español"_s, {
            {u"LBLA"_s, u"La Biblia de las Américas"_s},
            {u"JBS"_s, u"Biblia del Jubileo"_s},
            {u"DHH"_s, u"Dios Habla Hoy"_s},
            {u"NBLA"_s, u"Nueva Biblia de las Américas"_s},
            {u"NBV"_s, u"Nueva Biblia Viva"_s},
            {u"NTV"_s, u"Nueva Traducción Viviente"_s},
            {u"NVI"_s, u"Nueva Versión Internacional"_s},
            {u"CST"_s, u"Nueva Versión Internacional"_s},
            {u"PDT"_s, u"Palabra de Dios para Todos"_s},
            {u"BLP"_s, u"La Palabra"_s},
            {u"BLPH"_s, u"La Palabra"_s},
            {u"RVA-2015"_s, u"Reina Valera Actualizada"_s},
            {u"RVC"_s, u"Reina Valera Contemporánea"_s},
            {u"RVR1960"_s, u"Reina-Valera 1960"_s},
            {u"RVR1977"_s, u"Reina Valera Revisada"_s},
            {u"RVR1995"_s, u"Reina-Valera 1995"_s},
            {u"RVA"_s, u"Reina-Valera Antigua"_s},
            {u"SRV-BRG"_s, u"Spanish Blue Red and Gold Letter Edition"_s},
            {u"TLA"_s, u"Traducción en lenguaje actual"_s},
        }},
        {u"KLB"_s, u"한국어"_s, {
            {u"KLB"_s, u"Korean Living Bible"_s},
        }},
        {u"AMU"_s, u"Amuzgo de Guerrero"_s, {
            {u"AMU"_s, u"Amuzgo de Guerrero"_s},
        }},
        {u"ERV-AR"_s, u"العربية"_s, {
            {u"ERV-AR"_s, u"Arabic Bible: Easy-to-Read Version"_s},
            {u"NAV"_s, u"Ketab El Hayat"_s},
        }},
        {u"ERV-AWA"_s, u"अवधी"_s, {
            {u"ERV-AWA"_s, u"Awadhi Bible: Easy-to-Read Version"_s},
        }},
        {u"BG1940"_s, u"Български"_s, {
            {u"BG1940"_s, u"1940 Bulgarian Bible"_s},
            {u"BULG"_s, u"Bulgarian Bible"_s},
            {u"CBT"_s, u"Библия, нов превод от оригиналните езици"_s},
            {u"BOB"_s, u"Библия, синодално издание"_s},
            {u"BPB"_s, u"Библия, ревизирано издание"_s},
        }},
        {u"CCO"_s, u"Chinanteco de Comaltepec"_s, {
            {u"CCO"_s, u"Chinanteco de Comaltepec"_s},
        }},
        {u"APSD-CEB"_s, u"Cebuano"_s, {
            {u"APSD-CEB"_s, u"Ang Pulong Sa Dios"_s},
        }},
        {u"KSS"_s, u"كوردی سۆرانی"_s, {
            {u"KSS"_s, u"Kurdi Sorani Standard"_s},
        }},
        {u"CKW"_s, u"Cakchiquel Occidental"_s, {
            {u"CKW"_s, u"Cakchiquel Occidental"_s},
        }},
        {u"B21"_s, u"Čeština"_s, {
            {u"B21"_s, u"Bible 21"_s},
            {u"SNC"_s, u"Slovo na cestu"_s},
        }},
        {u"BWM"_s, u"Cymraeg"_s, {
            {u"BWM"_s, u"Beibl William Morgan"_s},
        }},
        {u"BPH"_s, u"Dansk"_s, {
            {u"BPH"_s, u"Bibelen på hverdagsdansk"_s},
            {u"DN1933"_s, u"Dette er Biblen på dansk"_s},
        }},
        {u"HOF"_s, u"Deutsch"_s, {
            {u"HOF"_s, u"Hoffnung für Alle"_s},
            {u"LUTH1545"_s, u"Luther Bibel 1545"_s},
            {u"NGU-DE"_s, u"Neue Genfer Übersetzung"_s},
            {u"SCH1951"_s, u"Schlachter 1951"_s},
            {u"SCH2000"_s, u"Schlachter 2000"_s},
        }},
        {u"R1933"_s, u"Suomi"_s, {
            {u"R1933"_s, u"Raamattu 1933/38"_s},
        }},
        {u"BDS"_s, u"Français"_s, {
            {u"BDS"_s, u"La Bible du Semeur"_s},
            {u"LSG"_s, u"Louis Segond"_s},
            {u"NEG1979"_s, u"Nouvelle Edition de Genève – NEG1979"_s},
            {u"SG21"_s, u"Segond 21"_s},
        }},
        {u"GERV"_s, u"ગુજરાતી"_s, {
            {u"GERV"_s, u"Gujarati: પવિત્ર બાઈબલ"_s},
        }},
        {u"HHH"_s, u"עברית"_s, {
            {u"HHH"_s, u"Habrit Hakhadasha/Haderekh"_s},
            {u"WLC"_s, u"The Westminster Leningrad Codex"_s},
        }},
        {u"ERV-HI"_s, u"हिन्दी"_s, {
            {u"ERV-HI"_s, u"Hindi Bible: Easy-to-Read Version"_s},
            {u"SHB"_s, u"Saral Hindi Bible"_s},
        }},
        {u"HLGN"_s, u"Ilonggo"_s, {
            {u"HLGN"_s, u"Ang Pulong Sang Dios"_s},
        }},
        {u"NCA"_s, u"Chhattisgarhi"_s, {
            {u"NCA"_s, u"New Chhattisgarhi Translation"_s},
        }},
        {u"SHP"_s, u"Hrvatski"_s, {
            {u"SHP"_s, u"Biblija: suvremeni hrvatski prijevod"_s},
            {u"HNZ-RI"_s, u"Hrvatski Novi Zavjet – Rijeka 2001"_s},
            {u"CRO"_s, u"Knijga O Kristu"_s},
        }},
        {u"HCV"_s, u"Kreyòl ayisyen"_s, {
            {u"HCV"_s, u"Haitian Creole Version"_s},
            {u"VKF"_s, u"Nouvo Testaman: Vèsyon Kreyòl Fasil"_s},
        }},
        {u"KAR"_s, u"Magyar"_s, {
            {u"KAR"_s, u"Hungarian Károli"_s},
            {u"ERV-HU"_s, u"Hungarian Bible: Easy-to-Read Version"_s},
            {u"NT-HU"_s, u"Hungarian New Translation"_s},
        }},
        {u"HWP"_s, u"Hawai‘i Pidgin"_s, {
            {u"HWP"_s, u"Hawai‘i Pidgin"_s},
        }},
        {u"ICELAND"_s, u"Íslenska"_s, {
            {u"ICELAND"_s, u"Icelandic Bible"_s},
        }},
        {u"BDG"_s, u"Italiano"_s, {
            {u"BDG"_s, u"La Bibbia della Gioia"_s},
            {u"CEI"_s, u"Conferenza Episcopale Italiana"_s},
            {u"LND"_s, u"La Nuova Diodati"_s},
            {u"NR1994"_s, u"Nuova Riveduta 1994"_s},
            {u"NR2006"_s, u"Nuova Riveduta 2006"_s},
        }},
        {u"JLB"_s, u"日本語"_s, {
            {u"JLB"_s, u"Japanese Living Bible"_s},
        }},
        {u"JAC"_s, u"Jacalteco, Oriental"_s, {
            {u"JAC"_s, u"Jacalteco, Oriental"_s},
        }},
        {u"KEK"_s, u"Kekchi"_s, {
            {u"KEK"_s, u"Kekchi"_s},
        }},
        {u"VULGATE"_s, u"Latina"_s, {
            {u"VULGATE"_s, u"Biblia Sacra Vulgata"_s},
        }},
        {u"LCB"_s, u"Luganda"_s, {
            {u"LCB"_s, u"Endagaano Enkadde nʼEndagaano Empya"_s},
        }},
        {u"MAORI"_s, u"Māori"_s, {
            {u"MAORI"_s, u"Maori Bible"_s},
        }},
        {u"ERV-MR"_s, u"मराठी"_s, {
            {u"ERV-MR"_s, u"Marathi Bible: Easy-to-Read Version"_s},
        }},
        {u"MVC"_s, u"Mam, Central"_s, {
            {u"MVC"_s, u"Mam, Central"_s},
        }},
        {u"MVJ"_s, u"Mam, Todos Santos"_s, {
            {u"MVJ"_s, u"Mam de Todos Santos Chuchumatán"_s},
        }},
        {u"REIMER"_s, u"Plautdietsch"_s, {
            {u"REIMER"_s, u"Reimer 2001"_s},
        }},
        {u"ERV-NE"_s, u"नेपाली"_s, {
            {u"ERV-NE"_s, u"Nepali Bible: Easy-to-Read Version"_s},
        }},
        {u"NGU"_s, u"Náhuatl de Guerrero"_s, {
            {u"NGU"_s, u"Náhuatl de Guerrero"_s},
        }},
        {u"BB"_s, u"Nederlands"_s, {
            {u"BB"_s, u"BasisBijbel"_s},
            {u"HTB"_s, u"Het Boek"_s},
        }},
        {u"DNB1930"_s, u"Norsk"_s, {
            {u"DNB1930"_s, u"Det Norsk Bibelselskap 1930"_s},
            {u"LB"_s, u"En Levende Bok"_s},
        }},
        {u"CCL"_s, u"Chichewa"_s, {
            {u"CCL"_s, u"Mawu a Mulungu mu Chichewa Chalero"_s},
        }},
        {u"ERV-OR"_s, u"ଓଡ଼ିଆ"_s, {
            {u"ERV-OR"_s, u"Oriya Bible: Easy-to-Read Version"_s},
        }},
        {u"ERV-PA"_s, u"ਪੰਜਾਬੀ"_s, {
            {u"ERV-PA"_s, u"Punjabi Bible: Easy-to-Read Version"_s},
        }},
        {u"NP"_s, u"Polski"_s, {
            {u"NP"_s, u"Nowe Przymierze"_s},
            {u"SZ-PL"_s, u"Słowo Życia"_s},
            {u"UBG"_s, u"Updated Gdańsk Bible"_s},
        }},
        {u"NBTN"_s, u"Nawat"_s, {
            {u"NBTN"_s, u"Ne Bibliaj Tik Nawat"_s},
        }},
        {u"ARC"_s, u"Português"_s, {
            {u"ARC"_s, u"Almeida Revista e Corrigida 2009"_s},
            {u"NTLH"_s, u"Nova Traduҫão na Linguagem de Hoje 2000"_s},
            {u"NVT"_s, u"Nova Versão Transformadora"_s},
            {u"NVI-PT"_s, u"Nova Versão Internacional"_s},
            {u"OL"_s, u"O Livro"_s},
        }},
        {u"QUT"_s, u"Quiché, Centro Occidenta"_s, {
            {u"QUT"_s, u"Quiché, Centro Occidental"_s},
        }},
        {u"RMNN"_s, u"Română"_s, {
            {u"RMNN"_s, u"Cornilescu 1924 - Revised 2010, 2014"_s},
            {u"NTLR"_s, u"Nouă Traducere În Limba Română"_s},
        }},
        {u"NRT"_s, u"Русский"_s, {
            {u"NRT"_s, u"New Russian Translation"_s},
            {u"CARS"_s, u"Священное Писание"_s},
            {u"CARST"_s, u"Священное Писание"_s},
            {u"CARSA"_s, u"Священное Писание"_s},
            {u"RUSV"_s, u"Russian Synodal Version"_s},
        }},
        {u"NPK"_s, u"Slovenčina"_s, {
            {u"NPK"_s, u"Nádej pre kazdého"_s},
        }},
        {u"SOM"_s, u"Somali"_s, {
            {u"SOM"_s, u"Somali Bible"_s},
        }},
        {u"ALB"_s, u"Shqip"_s, {
            {u"ALB"_s, u"Albanian Bible"_s},
        }},
        {u"NSP"_s, u"Српски"_s, {
            {u"NSP"_s, u"New Serbian Translation"_s},
        }},
        {u"NUB"_s, u"Svenska"_s, {
            {u"NUB"_s, u"nuBibeln"_s},
            {u"SV1917"_s, u"Svenska 1917"_s},
            {u"SFB"_s, u"Svenska Folkbibeln"_s},
            {u"SFB15"_s, u"Svenska Folkbibeln 2015"_s},
            {u"SVL"_s, u"Swedish New Living Bible"_s},
        }},
        {u"TKU"_s, u"Kiswahili"_s, {
            {u"TKU"_s, u"Agano Jipya: Tafsiri ya Kusoma-Kwa-Urahisi"_s},
            {u"SNT"_s, u"Neno: Bibilia Takatifu"_s},
        }},
        {u"ERV-TA"_s, u"தமிழ்"_s, {
            {u"ERV-TA"_s, u"Tamil Bible: Easy-to-Read Version"_s},
        }},
        {u"NTV-BIBLE"_s, u"ภาษาไทย"_s, {
            {u"NTV-BIBLE"_s, u"New Thai Version"_s},
            {u"TNCV"_s, u"Thai New Contemporary Bible"_s},
        }},
        {u"FSV"_s, u"Tagalog"_s, {
            {u"FSV"_s, u"Ang Bagong Tipan: Filipino Standard Version"_s},
            {u"ABTAG1978"_s, u"Ang Biblia"_s},
            {u"ABTAG2001"_s, u"Ang Biblia, 2001"_s},
            {u"ADB1905"_s, u"Ang Dating Biblia"_s},
            {u"SND"_s, u"Ang Salita ng Diyos"_s},
            {u"ASND"_s, u"Ang Salita ng Dios"_s},
            {u"MBBTAG"_s, u"Magandang Balita Biblia"_s},
            {u"MBBTAG-DC"_s, u"Magandang Balita Biblia"_s},
        }},
        {u"NA-TWI"_s, u"Twi"_s, {
            {u"NA-TWI"_s, u"Nkwa Asem"_s},
        }},
        {u"UKR"_s, u"Українська"_s, {
            {u"UKR"_s, u"Ukrainian Bible"_s},
        }},
        {u"ERV-UR"_s, u"اردو"_s, {
            {u"ERV-UR"_s, u"Urdu Bible: Easy-to-Read Version"_s},
        }},
        {u"USP"_s, u"Uspanteco"_s, {
            {u"USP"_s, u"Uspanteco"_s},
        }},
        {u"BD2011"_s, u"Tiêng Viêt"_s, {
            {u"BD2011"_s, u"Bản Dịch 2011"_s},
            {u"NVB"_s, u"New Vietnamese Bible"_s},
            {u"BPT"_s, u"Vietnamese Bible: Easy-to-Read Version"_s},
        }},
        {u"BYO"_s, u"Yorùbá"_s, {
            {u"BYO"_s, u"Bíbélì Mímọ́ Yorùbá Òde Òn"_s},
        }},
    };
    return translations;
}

// Works in two passes: the first walks the table and keeps what is served, the second walks the
// served list and adds what the table does not know. Listed versions therefore come out in table
// order whatever order the server uses, while unlisted ones follow in the server's order. An empty
// served list gives an empty result, not the whole table, so a caller that wants everything when
// nothing has been served yet must use bibleTranslations instead.
QList<BibleTranslation> servedTranslations(const QList<ServedVersion> &served)
{
    // Codes are compared exactly, case included. A served "esv" would not match ESV here, nor in
    // languageOfVersion, so the second pass would add it as a version the table lacks. The lambda
    // borrows the served list by reference and is used only within this call.
    const auto isServed = [&served](const QString &code) {
        return std::any_of(served.cbegin(), served.cend(), [&code](const ServedVersion &v) { return v.code == code; });
    };
    QList<BibleTranslation> result;
    // With KJV and NIV served in that order, English keeps NIV and then KJV, because the loop
    // follows the table. NIV becomes the default there, since the first version left in a language
    // takes that role. A listed code that occurs twice in the served list is still kept once, as
    // each table row is visited once.
    for (const BibleTranslation &language : bibleTranslations()) {
        // Starts from the language's code and name with no versions, because the table is const
        // and cannot be trimmed in place.
        BibleTranslation kept{language.code, language.name, {}};
        for (const BibleVersion &version : language.versions) {
            if (isServed(version.code))
                kept.versions.append(version);
        }
        // A language with no served version is dropped, so each entry in the result has at least
        // one version and code that takes the first one as the default finds it.
        if (!kept.versions.isEmpty())
            result.append(kept);
    }
    // This pass must come after the first: it attaches versions to the languages already kept, and
    // running it earlier would put unlisted versions ahead of the table's own and so change the
    // defaults.
    for (const ServedVersion &version : served) {
        // A version found anywhere in the table was handled by the first pass, under the table's
        // language and name, even if the server files it under another language. Without this skip
        // it would appear a second time. Only the presence of a value matters here; the language
        // code inside it is not used.
        if (languageOfVersion(version.code))
            continue;
        // The server's language text is matched against the display name, not the code: "English"
        // finds the entry whose code is ENG, while "ENG" would not. The search covers the result
        // built so far, including entries added by earlier rounds of this loop. It is repeated for
        // each version because appending to the result may move its elements and invalidate an
        // iterator kept from before.
        const auto language = std::find_if(result.begin(), result.end(), [&version](const BibleTranslation &l) {
            return l.name == version.language;
        });
        // An unlisted version goes behind the ones already there, so it never displaces a default
        // that came from the table. If the language is not in the result, a new entry is made at
        // the end with the server's language text as both code and name. For example, two unlisted
        // versions under "Esperanto" give one entry with code and name "Esperanto": the first
        // creates it and becomes its default, the second joins it.
        if (language != result.end())
            language->versions.append({version.code, version.name});
        else
            result.append({version.language, version.language, {{version.code, version.name}}});
    }
    return result;
}

// Looks the code up in the full table, regardless of what a server delivers, so a version known
// only from a served list gives no value. The result is the language's code, not its name: "KJV"
// gives "ENG" and "NVI" gives "LBLA". servedTranslations also relies on this as its test for
// whether the table knows a version.
std::optional<QString> languageOfVersion(const QString &versionCode)
{
    // A plain scan through languages and their versions; nothing is indexed, so a miss costs a
    // walk through the entire table.
    for (const BibleTranslation &language : bibleTranslations()) {
        for (const BibleVersion &version : language.versions) {
            if (version.code == versionCode)
                return language.code;
        }
    }
    // No value, rather than an empty string, marks an unknown code, so callers can test the result
    // directly before they use it.
    return std::nullopt;
}
