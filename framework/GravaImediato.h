// Unit GravaImediato: writing a child dataset's change at once. The forms
// whose child datasets commit their cache in their after-post and
// after-delete steps (the order's invoices, items and discounts, the
// exchange-movement form's undo of a settlement) write each posted or
// deleted row to its table through the dataset's update object, inside the
// transaction already open on its connection when there is one (a save that
// is under way), in a transaction of its own otherwise.
#pragma once

#include <functional>

#include "db/query.h"

// What a child dataset's cache holds when it is written at once.
enum class Alteracao { Postagem, Exclusao };

// Writes `q`'s cached changes and commits them at once (inside the
// transaction already open, when there is one). On an error nothing stays
// pending and the error is raised again: a post's row goes back into edit
// (or insert) with the values it was posted with, a deleted row comes back.
// `junto`, when given, runs after the change is written and before the
// commit: what it writes stands or falls with the change.
void GravaImediato(db::TQuery& q, Alteracao alteracao = Alteracao::Postagem,
                   const std::function<void()>& junto = {});
