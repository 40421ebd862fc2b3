/*
 * Translates between a state's two-letter abbreviation and its numeric code by scanning one
 * constant table in either direction, so both lookups share the same pairs. Matching is exact:
 * "sp" gives -1.
 */
#include "nfe/model/StateCodes.h"

#include <iterator>

namespace qv::nfe {

namespace {

struct StateEntry {
    const char* uf;
    int code;
};

constexpr StateEntry kStates[] = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
    {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
    {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
    {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
};
// Stops the build when a pair is dropped or added by mistake.
static_assert(std::size(kStates) == 27);

} // namespace

int UFToCUF(const QString& uf) {
    for (const StateEntry& state : kStates) {
        if (uf == QLatin1StringView(state.uf))
            return state.code;
    }
    return -1;
}

QString CUFToUF(int cuf) {
    for (const StateEntry& state : kStates) {
        if (state.code == cuf)
            return QString::fromLatin1(state.uf);
    }
    return QString();
}

} // namespace qv::nfe
