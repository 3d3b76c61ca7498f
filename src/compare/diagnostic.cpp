/*
 * Builds the diagnostic text of a failed run: type_name names an exception by Failure::kind() or
 * its demangled C++ type, append_causes walks the chain nested with std::throw_with_nested, and
 * diagnostic_report puts the lines together while catching anything of its own.
 */
#include "compare/diagnostic.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "workbook/failure.hpp"

namespace brelvo {
namespace {

std::string type_name(const std::exception& e) {
    if (const auto* f = dynamic_cast<const Failure*>(&e)) return f->kind();
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // If demangling fails, the mangled name is returned; the unique_ptr hands the buffer from
    // __cxa_demangle to std::free.
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void append_causes(const std::exception& e, std::string& out, int depth) {
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        out += "\nCausa: ";
        out += type_name(inner);
        out += ": ";
        out += inner.what();
        // Recursion stops after nine nested causes (depths 0 to 8), so a very deep chain still
        // gives a bounded report.
        if (depth < 8) append_causes(inner, out, depth + 1);
    } catch (...) {
        out += "\nCausa: eccezione sconosciuta";
    }
}

}  // namespace

std::string diagnostic_report(const std::exception& failure, const std::string& where) {
    try {
        std::string out = "Rapporto diagnostico\nTipo: ";
        out += type_name(failure);
        out += "\nMessaggio: ";
        out += failure.what();
        out += "\nFase: ";
        out += where;
        append_causes(failure, out, 0);
        return out;
    } catch (...) {
        return "Rapporto diagnostico non disponibile";
    }
}

}  // namespace brelvo
