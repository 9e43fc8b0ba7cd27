#pragma once

#include <memory>

class DocumentBinder;
class SqlDocumentStore;
class TFactuur;

// What the main window keeps of the sales documents: the one engine, its store and the binder
// that ties it to the document table.
struct TDocumentParts
{
    std::unique_ptr<TFactuur> factuur;
    std::unique_ptr<SqlDocumentStore> store;
    std::unique_ptr<DocumentBinder> binder;
    // The type listed last: leaving the template list rebuilds the template index.
    int listedKind = 0;

    TDocumentParts();
    ~TDocumentParts();
};
