#pragma once
// What the app needs of the service beyond authentication, documents and files: its server
// functions, the access rules of its collections and its duties. The program, the app's embedded
// default and the tests that run the app against a service install it the same way.

namespace velmorant::server {

class CloudServer;

// Registers everything on `server`; call before start().
void installVelmorantBackend(CloudServer& server);

}  // namespace velmorant::server
