#pragma once
#include <velmorant/store/index_definition.h>

#include <vector>

namespace velmorant::server {

class CloudServer;

// The composite indexes of the app's queries that are not owned by a feature's own backend file.
std::vector<store::IndexDefinition> appIndexes();
void installAppIndexes(CloudServer& server);

}  // namespace velmorant::server
