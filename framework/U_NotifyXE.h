// Unit U_NotifyXE: the writer of the notification outbox. A caller builds
// notifications (TNotificacoes: sender, recipients, subject and message
// with tags, attachments, the table and key of the record concerned, the
// company and the notification process), each with its addressee entity
// (TEntidade) holding the tags (TTag), and hands them to
// TF_NotifyXE::notificar, which writes each as a row of NAVIR.NOTIFICACAO
// (committed by its own block) with its attachments (TAnexo) as rows of
// NAVIR.NOTIFICACAO_ANEXO, on Global_Library's DBXConnection. Nothing here
// sends them.
//
// Ownership: a list of notifications owns them; a notification owns its
// attachments and the entity its constructor made, and only names an entity
// the caller puts in its place (which stays the caller's); an entity owns
// its tags (docs/decisions.md).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "C_Single_FormXE.h"
#include "db/firedac.h"
#include "rtl/text.h"
#include "rtl/variant.h"

// A list of named objects it owns, in the order they were added (the
// objects of a string list).
template <class T>
class TListaObjetos {
 public:
  void Add(std::string nome, std::unique_ptr<T> objeto) {
    itens_.emplace_back(std::move(nome), std::move(objeto));
  }
  int Count() const { return static_cast<int>(itens_.size()); }
  const std::string& Strings(int i) const { return itens_[static_cast<std::size_t>(i)].first; }
  T* Objects(int i) const { return itens_[static_cast<std::size_t>(i)].second.get(); }
  // The first item of that name (ASCII case ignored), or -1.
  int IndexOf(std::string_view nome) const;

 private:
  std::vector<std::pair<std::string, std::unique_ptr<T>>> itens_;
};

class TTag {
 public:
  rtl::Variant variavel;
  rtl::Variant valor;
};

class TAnexo {
 public:
  rtl::Variant nomeArquivo;
  rtl::Variant caminhoArquivo;
  // For the caller's texts; notificar does not read it.
  rtl::Variant tamanhoArquivo;
  // The entity it is meant for; 0 for every entity.
  rtl::Variant idEntidade;
};

class TEntidade {
 public:
  rtl::Variant idEntidade;
  // Keyed by the tags' names; made with the first tag.
  std::unique_ptr<TListaObjetos<TTag>> ListaTags;

  // Appends `tag` under the text of its variavel; always false.
  bool adicionarTag(std::unique_ptr<TTag> tag);
  // Appends a tag with copies of the two values; the result means nothing.
  bool adicionarTag(const rtl::Variant& variavel, const rtl::Variant& valor);
};

class TNotificacoes {
 public:
  // An empty attachment list and an empty entity.
  TNotificacoes();
  ~TNotificacoes();

  rtl::Variant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa,
      idProcesso;
  TListaObjetos<TAnexo> ListaAnexos;
  // The addressee: the entity made here, or one the caller put in its place.
  TEntidade* Entidade;

 private:
  std::unique_ptr<TEntidade> entidade_criada_;
};

class TF_NotifyXE : public TCF_Single_FormXE {
 public:
  TF_NotifyXE();
  ~TF_NotifyXE() override;
  const char* ClassName() const override { return "TF_NotifyXE"; }

  // Writes every notification of the list in order; the outcome of the last
  // insert that ran (false for an empty list). A failing insert shows its
  // error dialog and the writing goes on; a failure before the row's insert
  // (the id, the tags) ends the call with its error.
  bool notificar(const TListaObjetos<TNotificacoes>& pListaNotificacoes);
  // The text with each tag's variavel replaced by its valor, ignoring case,
  // tag after tag in list order.
  std::string SubstituiVariavelMensagem(const TListaObjetos<TTag>* ListaTags,
                                        const std::string& mensagemOriginal);
  // The size of the file as a short text ("1.5 Kb").
  std::string getTamanhoArquivoFormatado(const std::string& Caminho);
  // The size of the file in bytes; -1 when it does not exist.
  std::int64_t TamanhoArquivoBytes(const std::string& arquivo);

  // Not components of the form layer: the form owns them.
  std::unique_ptr<db::TFDQuery> qryInserirNotificacoes;
  std::unique_ptr<db::TFDQuery> qryInserirAnexoNotificacao;
};

// "Erro ao gerar Notificação. Erro: " and "Erro ao gerar Anexo Notificação. Erro: ".
inline constexpr const char* kErroNotificacao = "Erro ao gerar Notificação. Erro: ";
inline constexpr const char* kErroAnexoNotificacao = "Erro ao gerar Anexo Notificação. Erro: ";

// The size in bytes as a short text with "#.##" and the current decimal
// separator: above 1073741824 in " Gb", above 1048576 in " Mb", up to 1024
// in " bytes", else in " Kb".
std::string FormataTamanho(std::int64_t tamanho);

template <class T>
int TListaObjetos<T>::IndexOf(std::string_view nome) const {
  for (int i = 0; i < Count(); ++i) {
    if (rtl::SameText(Strings(i), nome)) return i;
  }
  return -1;
}
