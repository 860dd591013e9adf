// Unit Arquivos: a file the user chose, read whole to be stored in the
// database.
#pragma once

#include <string>

// The whole file at `caminho`; a file that cannot be read raises
// rtl::Exception "Não foi possível ler o arquivo <caminho>.".
std::string LeArquivo(const std::string& caminho);
