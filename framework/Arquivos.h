// Unit Arquivos: a file the user chose, read whole to be stored in the
// database; and a stored file written back into a folder under its plain
// name, to be opened there.
#pragma once

#include <string>

// The whole file at `caminho`; a file that cannot be read raises
// rtl::Exception "Não foi possível ler o arquivo <caminho>.".
std::string LeArquivo(const std::string& caminho);

// The last component of a stored file name, whichever separator it was
// written with (stored names are data: never a folder nor ".."); a name
// that leaves no plain file name raises.
std::string NomeSemPasta(const std::string& nome);

// Writes `conteudo` into `pasta` under NomeSemPasta(nome), over a file of
// that name (a new file of mode 0600 renamed into place: a link of that
// name is replaced, never followed), and returns the path; a failed write
// raises.
std::string GravaNaPasta(const std::string& pasta, const std::string& nome,
                         const std::string& conteudo);
