#pragma once

// The compiled-in resource bundles of the ":/orveng/" tree. Both register
// themselves when the library loads; registering again changes nothing.
namespace orv::resources {

void registerLargeBundle();

} // namespace orv::resources
