// Sound output: our own mixer of secondary buffers (see the sound subsystem).
#pragma once
