#pragma once

#include <memory>

namespace brinka {

class SupabaseClient;

// Registers the lazy singletons of the app. Creates nothing.
void setupDI(std::shared_ptr<SupabaseClient> client);

// Gives the core the account feature's hooks: the router's profile facts and
// the sign-in forms' state holder, the upload's storage check.
void connectAccount();

} // namespace brinka
