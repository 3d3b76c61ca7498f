// Writes a pair of realistic price-list workbooks for the benchmarks.
//
//   brelvo_bench_gen ROWS FILE1 FILE2 [SEED]
//   brelvo_bench_gen --csv ROWS FILE.csv [SEED]
//   brelvo_bench_gen --csv2 ROWS FILE.csv [SEED]
//
// Each file has one sheet of ROWS data rows under a header row, 8 columns:
// a product code (mixed case, stray leading/trailing spaces, now and then a
// no-break space, as lists pasted from elsewhere look), a long description, a
// category, a whole quantity, a decimal price, a date, a boolean and a
// mostly empty note. Quantities, prices, dates and flags are now and then
// blank. The files are written by libxlsxwriter in its default mode, so texts
// go through the shared-string table exactly as Excel stores them
// (constant_memory mode would write inline strings instead).
//
// About 31.6% of the rows of file 2 carry a code of file 1, spelled with its
// own case and spacing, so the "rows of file 1 whose key is in file 2" job
// keeps about 316,000 of 1,000,000 rows. Everything is a pure function of
// (SEED, file, row): the same arguments give byte-identical files.
//
// Prints "matches N": the exact number of rows of file 1 whose normalised
// code (trimmed, lower case) occurs in file 2, for cross-checking results.
//
// With --csv it writes file 1's rows instead as a delimited text (with
// --csv2 file 2's, printing "matches N" as above), as an
// Italian export looks: ';' between fields, UTF-8 without a byte-order
// mark, CRLF line ends, every description in double quotes (now and then
// with a ';' or a "" inside), amounts with a decimal comma, dates as
// dd/mm/yyyy, VERO/FALSO, empty fields where the workbook has blanks.

#include <xlsxwriter.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <string>

namespace {

constexpr double kSharedFraction = 0.316;

// splitmix64: a tiny, good-quality generator; one fresh stream per row keeps
// every cell independent of the order in which cells are produced.
struct Rng {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    bool chance(double p) { return unit() < p; }
};

Rng row_rng(std::uint64_t seed, int file, std::uint64_t row, std::uint64_t stream) {
    Rng r{seed * 0x100000001B3ULL ^ (static_cast<std::uint64_t>(file) << 60) ^ (stream << 52) ^ row};
    r.next();
    return r;
}

// A bijection of [0, n): i -> (a*i + c) mod n with gcd(a, n) = 1, so codes
// of the two files appear in unrelated orders.
struct Permutation {
    std::uint64_t n, a, c;
    Permutation(std::uint64_t n_, std::uint64_t salt) : n(n_), a(0x9E3779B1ULL % n_), c(salt % n_) {
        if (a == 0) a = 1;
        while (std::gcd(a, n) != 1) ++a;
    }
    std::uint64_t operator()(std::uint64_t i) const {
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(a) * i + c) % n);
    }
};

const std::array<const char*, 24> kNouns = {
    "Vite a testa esagonale", "Bullone zincato", "Dado autobloccante", "Rondella piana", "Tassello in nylon",
    "Cavo elettrico unipolare", "Interruttore bipolare", "Presa Schuko", "Lampada LED", "Tubo corrugato",
    "Guarnizione in gomma", "Raccordo a gomito", "Valvola a sfera", "Nastro isolante", "Colla epossidica",
    "Pannello in cartongesso", "Profilo in alluminio", "Cerniera per mobili", "Maniglia in ottone",
    "Serratura di sicurezza", "Chiave a brugola", "Cacciavite a taglio", "Trapano avvitatore", "Sega circolare"};
const std::array<const char*, 16> kMaterials = {
    "acciaio inox A2", "acciaio zincato", "ottone nichelato", "nylon rinforzato", "PVC grigio", "rame stagnato",
    "alluminio anodizzato", "gomma EPDM", "poliammide", "ghisa sferoidale", "legno di faggio", "fibra di vetro",
    "polipropilene", "ceramica", "titanio", "bronzo"};
const std::array<const char*, 12> kUses = {
    "per uso interno ed esterno", "resistente agli agenti atmosferici", "qualità professionale",
    "conforme alla norma UNI EN ISO 4017", "confezione risparmio", "per impianti civili e industriali",
    "finitura opaca", "più resistente alla corrosione", "adatto a superfici irregolari", "certificato CE",
    "per montaggio rapido", "prodotto in Italia"};
const std::array<const char*, 10> kCategories = {
    "Ferramenta", "Elettricità", "Idraulica", "Utensili", "Edilizia", "Arredo", "Illuminazione",
    "Sicurezza", "Giardinaggio", "Consumabili"};
const std::array<const char*, 8> kNotes = {
    "Ordine sospeso", "Verificare prezzo", "Nuovo fornitore", "Fuori catalogo dal prossimo anno",
    "Scorta minima raggiunta", "Prezzo promozionale", "Disponibile su richiesta", "Sostituisce articolo precedente"};

// The code of product `id`: two letters, a dash and seven digits, the digits
// being the id itself so that distinct ids give distinct codes. Letters get
// a random case and the code random stray white space: the same product is
// written differently in the two files, and only trim + lower case match it.
std::string code_text(std::uint64_t id, Rng& r) {
    std::uint64_t h = (id * 0xD6E8FEB86659FD93ULL) >> 40;
    char letters[2] = {static_cast<char>('A' + h % 26), static_cast<char>('A' + (h / 26) % 26)};
    std::string s;
    if (r.chance(0.15)) s.append(r.chance(0.8) ? " " : "  ");
    for (char c : letters) s.push_back(r.chance(0.3) ? static_cast<char>(c - 'A' + 'a') : c);
    char digits[32];
    std::snprintf(digits, sizeof digits, "-%07llu", static_cast<unsigned long long>(id));
    s.append(digits);
    if (r.chance(0.15)) s.append(r.chance(0.9) ? " " : "\t");
    if (r.chance(0.01)) s.append("\xC2\xA0");  // a no-break space from a pasted web page
    return s;
}

std::string description_text(Rng& r) {
    std::string s = kNouns[r.below(kNouns.size())];
    char size[48];
    std::snprintf(size, sizeof size, " M%llu x %llu mm", static_cast<unsigned long long>(3 + r.below(20)),
                  static_cast<unsigned long long>(10 + 5 * r.below(40)));
    s.append(size);
    s.append(" in ").append(kMaterials[r.below(kMaterials.size())]);
    s.append(", ").append(kUses[r.below(kUses.size())]);
    std::snprintf(size, sizeof size, ", confezione da %llu pezzi", static_cast<unsigned long long>(1 + r.below(500)));
    s.append(size);
    return s;
}

struct Sheet {
    lxw_workbook* book;
    lxw_worksheet* sheet;
    lxw_format* date_format;
};

void check(lxw_error err, const char* what) {
    if (err != LXW_NO_ERROR) throw std::runtime_error(std::string(what) + ": " + lxw_strerror(err));
}

// Writes the cells of one row except the code. Blank cells are left unwritten,
// as Excel leaves them.
void write_row_body(const Sheet& s, lxw_row_t row, Rng& r) {
    check(worksheet_write_string(s.sheet, row, 1, description_text(r).c_str(), nullptr), "descrizione");
    check(worksheet_write_string(s.sheet, row, 2, kCategories[r.below(kCategories.size())], nullptr), "categoria");
    if (!r.chance(0.03)) check(worksheet_write_number(s.sheet, row, 3, static_cast<double>(r.below(10000)), nullptr), "quantita");
    if (!r.chance(0.03)) {
        double cents = static_cast<double>(5 + r.below(500000));
        check(worksheet_write_number(s.sheet, row, 4, cents / 100.0, nullptr), "prezzo");
    }
    if (!r.chance(0.02)) {
        // 2015-01-01 .. 2025-12-31 as Excel serial days.
        double serial = 42005.0 + static_cast<double>(r.below(4018));
        check(worksheet_write_number(s.sheet, row, 5, serial, s.date_format), "data");
    }
    if (!r.chance(0.01)) check(worksheet_write_boolean(s.sheet, row, 6, r.chance(0.8), nullptr), "attivo");
    if (r.chance(0.3)) check(worksheet_write_string(s.sheet, row, 7, kNotes[r.below(kNotes.size())], nullptr), "note");
}

Sheet open_sheet(const std::string& path) {
    Sheet s{};
    s.book = workbook_new(path.c_str());  // default mode: shared strings
    if (!s.book) throw std::runtime_error("cannot create " + path);
    // A fixed creation time keeps the files byte-identical between runs.
    lxw_doc_properties props{};
    props.created = 1704067200;  // 2024-01-01T00:00:00Z
    check(workbook_set_properties(s.book, &props), "proprieta");
    s.sheet = workbook_add_worksheet(s.book, "Listino");
    s.date_format = workbook_add_format(s.book);
    format_set_num_format(s.date_format, "dd/mm/yyyy");
    const char* labels[] = {"Codice", "Descrizione", "Categoria", "Quantità", "Prezzo", "Data", "Attivo", "Note"};
    for (lxw_col_t c = 0; c < 8; ++c) check(worksheet_write_string(s.sheet, 0, c, labels[c], nullptr), "intestazione");
    return s;
}

void close_sheet(Sheet& s, const std::string& path) {
    lxw_error err = workbook_close(s.book);
    if (err != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path + ": " + lxw_strerror(err));
}

// One field of a delimited text in double quotes, its quotes doubled.
void append_quoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The row of file 1 `i` as a line of the --csv text, from the same
// generator stream as its workbook row (so the two have the same codes).
void append_csv_row(std::string& out, const std::string& code, Rng& r) {
    out += code;
    out += ';';
    std::string description = description_text(r);
    if (r.chance(0.05)) description += "; tubo 1/2\" filettato";
    append_quoted(out, description);
    out += ';';
    out += kCategories[r.below(kCategories.size())];
    out += ';';
    char buf[64];
    if (!r.chance(0.03)) out += std::to_string(r.below(10000));
    out += ';';
    if (!r.chance(0.03)) {
        const std::uint64_t cents = 5 + r.below(500000);
        std::snprintf(buf, sizeof buf, "%llu,%02llu", static_cast<unsigned long long>(cents / 100),
                      static_cast<unsigned long long>(cents % 100));
        out += buf;
    }
    out += ';';
    if (!r.chance(0.02)) {
        const std::uint64_t day = r.below(4018);  // 2015-01-01 .. 2025-12-31
        const std::uint64_t year = 2015 + day / 366, yday = day % 366;
        std::snprintf(buf, sizeof buf, "%02llu/%02llu/%llu", static_cast<unsigned long long>(1 + yday % 28),
                      static_cast<unsigned long long>(1 + yday / 31 % 12), static_cast<unsigned long long>(year));
        out += buf;
    }
    out += ';';
    if (!r.chance(0.01)) out += r.chance(0.8) ? "VERO" : "FALSO";
    out += ';';
    if (r.chance(0.3)) out += kNotes[r.below(kNotes.size())];
    out += "\r\n";
}

bool shared_row(std::uint64_t seed, std::uint64_t j);

// File 1's rows, or with `file` 2 file 2's (its codes as in the workbook
// pair), as delimited text; returns the exit code and counts file 2's rows
// that carry a code of file 1 in `matches`.
int write_csv(std::uint64_t rows, const char* path, std::uint64_t seed, int file, std::uint64_t& matches) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "brelvo_bench_gen: cannot create %s\n", path);
        return 1;
    }
    const Permutation order1(rows, seed), order2(rows, seed * 31 + 17);
    std::string out = "Codice;Descrizione;Categoria;Quantità;Prezzo;Data;Attivo;Note\r\n";
    for (std::uint64_t i = 0; i < rows; ++i) {
        Rng r = row_rng(seed, static_cast<std::uint64_t>(file), i, 0);
        std::uint64_t id = order1(i);
        if (file == 2) {
            const bool shared = shared_row(seed, i);
            matches += shared;
            id = shared ? order2(i) : rows + i;
        }
        const std::string code = code_text(id, r);
        append_csv_row(out, code, r);
        if (out.size() > (1u << 20) || i + 1 == rows) {
            if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
                std::fclose(f);
                std::fprintf(stderr, "brelvo_bench_gen: cannot write %s\n", path);
                return 1;
            }
            out.clear();
        }
    }
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "brelvo_bench_gen: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// Whether row j of file 2 carries a code of file 1.
bool shared_row(std::uint64_t seed, std::uint64_t j) {
    Rng r = row_rng(seed, 2, j, 7);
    return r.chance(kSharedFraction);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 5 && (std::string(argv[1]) == "--csv" || std::string(argv[1]) == "--csv2")) {
        const std::uint64_t rows = std::strtoull(argv[2], nullptr, 10);
        if (rows == 0 || rows > 1048575) {
            std::fprintf(stderr, "ROWS must be between 1 and 1048575\n");
            return 2;
        }
        const int file = std::string(argv[1]) == "--csv2" ? 2 : 1;
        std::uint64_t matches = 0;
        const int code = write_csv(rows, argv[3], argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 20240601, file, matches);
        if (code == 0 && file == 2) std::printf("matches %llu\n", static_cast<unsigned long long>(matches));
        return code;
    }
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s ROWS FILE1 FILE2 [SEED]\n       %s --csv|--csv2 ROWS FILE.csv [SEED]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::uint64_t rows = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 20240601;
    if (rows == 0 || rows > 1048575) {
        std::fprintf(stderr, "ROWS must be between 1 and 1048575\n");
        return 2;
    }
    try {
        const Permutation order1(rows, seed), order2(rows, seed * 31 + 17);

        Sheet s1 = open_sheet(argv[2]);
        for (std::uint64_t i = 0; i < rows; ++i) {
            Rng r = row_rng(seed, 1, i, 0);
            auto row = static_cast<lxw_row_t>(i + 1);
            check(worksheet_write_string(s1.sheet, row, 0, code_text(order1(i), r).c_str(), nullptr), "codice");
            write_row_body(s1, row, r);
        }
        close_sheet(s1, argv[2]);

        // File 2: a shared row takes the id order2(j) of file 1 (ids are a
        // permutation, so each file-1 code appears at most once); the others
        // get ids beyond file 1's range.
        std::uint64_t matches = 0;
        Sheet s2 = open_sheet(argv[3]);
        for (std::uint64_t j = 0; j < rows; ++j) {
            Rng r = row_rng(seed, 2, j, 0);
            const bool shared = shared_row(seed, j);
            matches += shared;
            const std::uint64_t id = shared ? order2(j) : rows + j;
            auto row = static_cast<lxw_row_t>(j + 1);
            check(worksheet_write_string(s2.sheet, row, 0, code_text(id, r).c_str(), nullptr), "codice");
            write_row_body(s2, row, r);
        }
        close_sheet(s2, argv[3]);
        std::printf("matches %llu\n", static_cast<unsigned long long>(matches));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brelvo_bench_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
