/*
 * Prepares a state's car list and field types; addresses and values are left alone.
 */
#include "cardata/editor_state.h"

namespace morvaine {

void TABLESinit(EditorState& s) {
    setCARlist(s.car);
    setDataTypes(s.fields);
}

}  // namespace morvaine
