#pragma once

#include <memory>

namespace brinka {

class SupabaseClient;

// Registers the lazy singletons of the app. Creates nothing.
void setupDI(std::shared_ptr<SupabaseClient> client);

// What the app and the command-line tool start with: the client of the
// configured project (its stored session restored), the registry wired
// over it, and the local mirror opened for the session's user before
// anything reads it. Returns the client.
std::shared_ptr<SupabaseClient> startServices();

// Gives the core the account feature's hooks: the router's profile facts and
// the sign-in forms' state holder, the upload's storage check.
void connectAccount();

} // namespace brinka
