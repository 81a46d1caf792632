export const roundCents = (amount) => Math.round(amount * 100) / 100;
