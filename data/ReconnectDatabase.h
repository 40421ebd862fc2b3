#pragma once

namespace qv {

// Closes the data module's connection and opens it again with the build's
// settings; a failure is shown ("Tente Novamente") and leaves it closed.
// Returns whether the connection is open.
bool ReconnectDatabase();

} // namespace qv
