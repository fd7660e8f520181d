// The keys that steer every prompt.
#include "prompts/prompt.h"

PromptState prompt_state;
