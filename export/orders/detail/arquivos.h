// The files the order forms keep in the database and open with the desktop:
// a stored name reduced to a plain file name and the bytes written into the
// attachment folder under it. Private to export/orders.
#pragma once

#include <string>

namespace ordem {

// The last component of a stored file name, whichever separator it was
// written with (stored names are data: never a folder nor ".."); a name
// that leaves no plain file name raises.
std::string NomeSemPasta(const std::string& nome);

// Writes `conteudo` into `pasta` under NomeSemPasta(nome), over a file of
// that name, and returns the path; a failed write raises.
std::string GravaNaPasta(const std::string& pasta, const std::string& nome,
                         const std::string& conteudo);

}  // namespace ordem
