import { Cart } from './cart.js';

// Bulk orders and large carts earn a discount.
export function priceWithDiscount(cart, line) {
  if (!(cart instanceof Cart)) throw new TypeError('not a cart');
  const base = line.product.price * line.quantity;
  if (line.quantity >= 10 && cart.lines.length > 3) {
    return base * 0.85;
  } else if (line.quantity >= 10 || cart.lines.length > 3) {
    return base * 0.9;
  }
  return base;
}
